#pragma once
// Storage for results of hundreds of megabytes. Fresh memory is faulted in page by page on first touch;
// with 4 KB pages that can cost far more than writing the bytes (a second for 400 MB on some virtual
// machines). Where the system offers it, large storage is marked for huge pages, which are faulted in
// 2 MB at a time.

#include <cstddef>
#include <string>

// Makes sure `buffer` can hold `size` bytes without growing. Storage that is already large enough is kept
// with its content; otherwise the content is dropped and new storage, marked for huge pages when it is
// large, takes its place.
void reserveLarge(std::string &buffer, std::size_t size);
