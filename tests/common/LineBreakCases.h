#pragma once
// Line breaks between the areas' bytes and the platform's text, for every converter that crosses between
// them: what the areas' bytes become (out), and what the platform's text becomes (in). ASCII only, so that
// the text is the same in every encoding.

#include <string_view>

struct LineBreakCase
{
    std::string_view what;
    std::string_view from;
    std::string_view to;
};

// The areas' bytes, and the platform's text they become.
inline constexpr LineBreakCase LineBreaksOut[] = {
    {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"}, {"a lone CR stays", "a\rb\r", "a\rb\r"},
    {"a lone LF stays", "a\nb", "a\nb"},          {"CR before CR LF", "\r\r\n", "\r\n"},
    {"LF after CR LF", "\r\n\n", "\n\n"},         {"LF CR is no pair", "\n\r", "\n\r"},
};

// The platform's text, and the areas' bytes it becomes.
inline constexpr LineBreakCase LineBreaksIn[] = {
    {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
    {"CR LF stays one break", "a\r\nb", "a\r\nb"},
    {"a lone CR stays", "a\rb\r", "a\rb\r"},
    {"LF LF", "\n\n", "\r\n\r\n"},
    {"CR before CR LF", "\r\r\n", "\r\r\n"},
    {"LF CR", "\n\r", "\r\n\r"},
    {"LF first", "\nx", "\r\nx"},
};
