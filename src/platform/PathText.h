#pragma once

#include <string>
#include <string_view>

// The file name part of a path: the text after its last "/" or "\".
inline std::string FileNamePart(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The folder part of a path: the text before its last "/" or "\"; empty without one.
inline std::string FolderPart(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}
