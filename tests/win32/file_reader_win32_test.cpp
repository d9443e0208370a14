// Reading small files whole against Wine's files: a device, a pipe or a folder is refused unread
// and at once, and so is a file longer than the bound.
#include "platform/win32/file_reader_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "interfaces/exception.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

TEST(FileReaderWin32Test, WhatIsNoFileOnADiskIsRefused) {
  TestFolder folder;
  CreateDirectoryA((folder / "quillaven.cfg").c_str(), nullptr);
  const std::string pipeName =
      "\\\\.\\pipe\\quillaven-reader-test-" + std::to_string(GetCurrentProcessId());
  const HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                       4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  for (const std::string& path : {folder / "quillaven.cfg", std::string("NUL"), pipeName})
    EXPECT_THROW(Win32FileReader().ReadWhole(path, 1024 * 1024), EFOpenError) << path;
  CloseHandle(pipe);
}

TEST(FileReaderWin32Test, AFileUpToTheBoundIsReadWholeAndALongerOneIsRefused) {
  TestFolder folder;
  const std::string path = folder / "f";
  using namespace std::string_literals;
  const std::string bytes = "a=1\r\n\0b"s;
  WriteBytes(path, bytes);
  EXPECT_EQ(Win32FileReader().ReadWhole(path, bytes.size()), bytes);
  EXPECT_THROW(Win32FileReader().ReadWhole(path, bytes.size() - 1), EFOpenError);
  WriteBytes(path, "");
  EXPECT_EQ(Win32FileReader().ReadWhole(path, 0), "");
  EXPECT_THROW(Win32FileReader().ReadWhole(folder / "missing", 10), EFOpenError);
}

// Another program may hold the file open for writing, as the C library's open allowed.
TEST(FileReaderWin32Test, AFileAnotherOpenerWritesIsReadAllTheSame) {
  TestFolder folder;
  const std::string path = folder / "f";
  WriteBytes(path, "MiniToExit=1");
  const HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Win32FileReader().ReadWhole(path, 100), "MiniToExit=1");
  CloseHandle(writer);
}

}  // namespace
}  // namespace quillaven
