#pragma once
// A pseudo-terminal pair whose master side a test reads and writes, and a temporary folder.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <unistd.h>

struct Pty {
    Pty() {
        char name[128];
        EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        path = name;
        ::close(slave);
    }
    ~Pty() { ::close(master); }
    int master = -1;
    int slave = -1;
    std::string path;
};

struct TempFolder {
    TempFolder() {
        char pattern[] = "/tmp/kelmcom-line-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};
