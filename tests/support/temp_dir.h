// TempDir: a fresh directory under the system's temporary directory, removed
// with everything in it when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempDir {
  public:
    TempDir() {
#ifdef _WIN32
        // MinGW has no mkdtemp: random names, tried until one is new.
        std::random_device random;
        for (int i = 0; i < 100 && m_path.empty(); ++i) {
            std::filesystem::path p =
                std::filesystem::temp_directory_path() / ("oxtest-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(p, error)) m_path = p.string();
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "oxtest-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made) m_path = made;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const {
        return m_path;
    }
    std::string file(const std::string& name) const {
        return m_path + "/" + name;
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string p = file(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string m_path;
};
