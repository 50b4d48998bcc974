// Writing a file whose other end has gone (a FIFO without reader) fails with
// an error instead of ending the process through SIGPIPE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"
#include "sys/file_sys.h"
#include "sys/os_services.h"
#include "text/string_buffer.h"

TEST(Sigpipe, WriteToAFifoWhoseReaderLeftFailsWithoutKillingTheProcess) {
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OsFile file;
    ASSERT_TRUE(file.createForWrite(fifo.c_str()));
    close(reader);  // the reader leaves before anything is written
    std::string data(100000, 'x');
    EXPECT_EQ(file.writeAll(data.data(), static_cast<int64_t>(data.size())), -1);
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(EPIPE));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);  // nothing left to be delivered later
}
