// MemoryFile: an anonymous file in memory (memfd_create) that the component
// reads and writes by its path /proc/self/fd/N, like any file: how oxml
// hands it standard input exactly as read, and has SaveXml write a document
// without a file on disk. Nothing of it outlives the process, however the
// process ends, so it may hold decrypted text.
#pragma once

#include <cstdint>
#include <string>

class MemoryFile {
  public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // False (with error() set) when the system gave no memory file.
    bool made() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }
    // The path the component opens it by.
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }
    int64_t size() const;

    // Replaces the content with everything read from fd until its end;
    // false (with error() set) on a read error.
    bool fillFrom(int fd);
    // Appends the whole content to out; false (with error() set) on failure.
    bool readAll(std::string& out);

  private:
    int m_fd = -1;
    std::string m_path, m_error;
};
