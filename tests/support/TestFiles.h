// Files and processes for tests: a private temporary folder, writing bytes, running programs.
#pragma once

#include <string>
#include <vector>

#include "ExifBuilder.h"

namespace tarvelo::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

  private:
    std::string FPath;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or -1 when the program could not run or was killed
    std::string out;
    std::string err;
};
// Runs a program with arguments (no shell) and collects what it prints.
RunResult Run(const std::vector<std::string>& argv);
// True when the program is on PATH.
bool HaveProgram(const std::string& name);

}  // namespace tarvelo::test
