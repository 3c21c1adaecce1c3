#pragma once
// Dialogs answered in advance: records every box instead of showing it, and answers the save dialog from
// a queue. A test that meets a dialog it did not prepare for fails instead of hanging.

#include "Dialogs.h"

#include <QStringList>
#include <QTest>
#include <deque>
#include <stdexcept>

class FakeDialogs final : public Dialogs
{
public:
    FakeDialogs() { Dialogs::install(this); }
    ~FakeDialogs() override { Dialogs::install(nullptr); }

    void messageBox(QWidget *, const QString &text) override { messages << text; }
    void errorBox(QWidget *, const QString &text) override { errors << text; }
    std::optional<QString> saveFileName(QWidget *, const SaveDialogOptions &options) override
    {
        saveOptions << options.proposedPath;
        filters << options.filter;
        if (!saveFailure.isEmpty())
            throw std::runtime_error(saveFailure.toStdString());
        if (saveAnswers.empty()) {
            QTest::qFail("save dialog opened without a prepared answer", __FILE__, __LINE__);
            return std::nullopt;
        }
        // Taken apart, not copied whole: GCC takes a copied optional QString for one read uninitialised.
        const bool chosen = saveAnswers.front().has_value();
        const QString name = chosen ? *saveAnswers.front() : QString();
        saveAnswers.pop_front();
        return chosen ? std::optional<QString>(name) : std::nullopt;
    }

    QStringList messages;
    QStringList errors;
    QStringList saveOptions; // the path each opening proposed
    QStringList filters;
    std::deque<std::optional<QString>> saveAnswers;
    QString saveFailure; // when set, opening the save dialog fails with this message
};
