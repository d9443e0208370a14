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

// A file's size and modification time, as the system gave them with its identity: with the
// identity, they tell the same file, unchanged, from a new one or one written again.
struct FileStamp {
  std::uint64_t size = 0;
  // The modification time on the system's own clock (nanoseconds since 1970 on Linux, 100 ns
  // since 1601 on Windows); only ever compared for equality.
  std::int64_t modified = 0;

  bool operator==(const FileStamp&) const = default;
};

}  // namespace quillaven
