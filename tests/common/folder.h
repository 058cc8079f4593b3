// A test of the built orbita in a folder of its own under the build tree: files put
// there, orbita started in tmux with options, the menus walked by their keys.
#ifndef TESTS_COMMON_FOLDER_H
#define TESTS_COMMON_FOLDER_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tmux_session.h"
#include "texts.h"

namespace e2e {

class InFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        folder_ = fresh_folder(name);
    }
    // orbita with these options (shell words, quoted by the caller) and device as COM1,
    // at the port menu.
    std::unique_ptr<Session> start(const std::string& device, const std::string& options = "",
                                   int columns = 80, int rows = 25) {
        auto session = std::make_unique<Session>(
            quote(binary("orbita").string()) + " " + options + " " + quote(device), folder_,
            columns, rows);
        EXPECT_TRUE(session->wait_for(kPortMenuHelp)) << session->screen();
        return session;
    }
    // The same with device as COM1 through ORBITA_COM1; `wrapper` goes before orbita.
    std::unique_ptr<Session> start_com1(const std::string& device, const std::string& wrapper = "",
                                        const std::string& options = "", int columns = 80,
                                        int rows = 25) {
        auto session =
            std::make_unique<Session>("ORBITA_COM1=" + quote(device) + " " + wrapper + " " +
                                          quote(binary("orbita").string()) + " " + options,
                                      folder_, columns, rows);
        EXPECT_TRUE(session->wait_for(kPortMenuHelp)) << session->screen();
        return session;
    }
    static bool ends(Session& s) {
        return s.wait_until([&](const std::string&) { return s.ended(); });
    }
    // From the port menu: COM1, then the action by its letter.
    static void action(Session& s, const std::string& letter) {
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for(kActionMenuHelp)) << s.screen();
        s.literal(letter);
    }
    static void line(Session& s, const std::string& text) {
        s.literal(text);
        s.keys("Enter");
    }
    void file(const std::string& name, const std::string& contents) {
        std::ofstream(folder_ / name, std::ios::binary) << contents;
    }
    std::string read(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path folder_;
};

}  // namespace e2e

#endif
