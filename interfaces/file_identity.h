// Which file a path leads to or a held file is: two files are one when their identities are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillaven {

// The file's volume and its number on that volume, as the system gives them (device and inode
// on Linux, volume serial number and file index on Windows).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  bool operator==(const FileIdentity&) const = default;

  // For keeping identities in hashed containers.
  struct Hash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.file * 31u + identity.volume);
    }
  };
};

}  // namespace quillaven
