#pragma once
// GoogleTest names for table rows: the row's `name` with everything but letters and digits as "_".

#include <cctype>
#include <string>

struct CaseName
{
    template <typename Info> std::string operator()(const Info &info) const
    {
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};
