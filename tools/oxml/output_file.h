// OutputFile: where a command's result goes: standard output, or a named
// file that is replaced whole or not at all. The bytes go to an unnamed file
// in the target's directory (O_TMPFILE; where the file system has none, a
// file named .NAME.oxml-XXXXXX readable only by its owner), which gets the
// old file's mode, owner and group (a new file: 0666 less the umask, or
// 0600 for secret content), reaches the disk, and is then renamed over the
// target. Until commit() nothing is visible under the target's name, and an
// output that is abandoned (a failure, the object going without commit)
// leaves the old file as it was. Secret content never gets a second name:
// its unnamed file takes the target's name after the old file is removed,
// so a SIGKILL at that moment leaves the target absent rather than a copy
// of the secret beside it. Devices and FIFOs are written in place.
#pragma once

#include <cstddef>
#include <string>

class MemoryFile;

class OutputFile {
  public:
    // path "" or "-" is standard output.
    explicit OutputFile(const std::string& path, bool secret = false);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool toStandardOutput() const { return m_path.empty(); }
    // The name for messages: the path, or "standard output".
    std::string label() const;

    // Each false after reporting why.
    bool write(const char* bytes, size_t n);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    bool writeFrom(MemoryFile& file);
    bool commit();

  private:
    bool open();
    // Makes a new file under a fresh temporary name with make(name), which
    // sets errno when it returns false; retries while the name is taken.
    template <class Make>
    bool claimName(Make make);
    bool fail(const std::string& reason);
    // After the new file is in place: closes it and flushes the directory.
    bool finishCommit();
    void abandon();

    std::string m_path, m_base;
    bool m_secret;
    bool m_opened = false, m_failed = false, m_inPlace = false, m_unnamed = false;
    int m_dirFd = -1, m_fd = -1;
    std::string m_tempName;  // the named temporary file, when there is one
    int m_slot = -1;
    bool m_haveOld = false;
    unsigned m_oldMode = 0, m_oldUid = 0, m_oldGid = 0;
};
