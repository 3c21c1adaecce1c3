// Owns the clipboard with the text of its first argument (or, for "--ones=N", N digits "1"), says so on
// stdout, waits for a line on stdin, then ends normally, as the program does when its window closes.
#include "X11Selection.h"

#include <iostream>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2 || !X11Selection::available())
        return 2;
    const std::string argument = argv[1];
    const auto text = std::make_shared<const std::string>(
        argument.rfind("--ones=", 0) == 0 ? std::string(std::stoul(argument.substr(7)), '1') : argument);
    X11Selection::own(X11Selection::Which::Clipboard, std::make_shared<StoredBytes>(text), 0, text->size());
    std::cout << "owned" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
