#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "swf/loading/shared_object_key.h"
#include "swf/loading/shared_object_store.h"
#include "temp_folder.h"

namespace swf::loading {
namespace {

namespace fs = std::filesystem;
using amf0::Value;
using testing::readBytes;
using testing::TempFolder;

const MovieOrigin kWeb = webOrigin("http", "Games.Example.com", -1, "/arcade/space/game.swf");
const MovieOrigin kLocal = localOrigin("/home/ann/games/space/game.swf");

TEST(SharedObjectKey, PlacesFollowTheOriginAndThePath) {
    struct Case {
        const char* what;
        const MovieOrigin& origin;
        const char* name;
        std::optional<std::string_view> localPath;
        std::optional<std::string> place;  // relative path, or nothing when refused
    };
    const std::string local = originKey(kLocal);
    const Case cases[] = {
        {"web default path", kWeb, "hi", std::nullopt,
         "web/games.example.com/arcade/space/game.swf/hi.sol"},
        {"web shared with the site", kWeb, "hi", "/", "web/games.example.com/hi.sol"},
        {"web folder above", kWeb, "hi", "/arcade/", "web/games.example.com/arcade/hi.sol"},
        {"web name with parts", kWeb, "a/b", "/", "web/games.example.com/a/b.sol"},
        {"web path not above the movie", kWeb, "hi", "/other", std::nullopt},
        {"web path a string prefix only", kWeb, "hi", "/arc", std::nullopt},
        {"local default path", kLocal, "hi", std::nullopt, local + "/game.swf/hi.sol"},
        {"local path of the folder", kLocal, "hi", "/home/ann/games/space", local + "/hi.sol"},
        {"local path above the folder", kLocal, "hi", "/", local + "/hi.sol"},
        {"local path elsewhere", kLocal, "hi", "/etc", std::nullopt},
        {"dot dot", kWeb, "../../x", "/", std::nullopt},
        {"dot dot inside", kWeb, "a/../../x", "/", std::nullopt},
        {"dot", kWeb, "./x", "/", std::nullopt},
        {"absolute", kWeb, "/etc/passwd", "/", std::nullopt},
        {"empty part", kWeb, "a//b", "/", std::nullopt},
        {"trailing slash", kWeb, "a/", "/", std::nullopt},
        {"empty", kWeb, "", "/", std::nullopt},
        {"backslash", kWeb, "a\\b", "/", std::nullopt},
        {"space", kWeb, "high score", "/", std::nullopt},
        {"colon", kWeb, "c:x", "/", std::nullopt},
        {"control", kWeb, "a\nb", "/", std::nullopt},
        {"localPath with dot dot", kWeb, "hi", "/arcade/../..", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto key = sharedObjectKey(c.origin, c.name, c.localPath);
        if (!c.place) {
            EXPECT_FALSE(key) << c.what << ": " << key->relativePath();
        } else {
            EXPECT_EQ(key ? key->relativePath() : "(refused)", *c.place) << c.what;
        }
    }
    EXPECT_TRUE(local.starts_with("local/space~")) << local;
    EXPECT_NE(originKey(localOrigin("/home/bob/games/x.swf")), local);
}

TEST(SharedObjectKey, ComponentsNeverLeaveTheirFolder) {
    for (std::string text : {std::string("."), std::string(".."), std::string("a/b"),
                             std::string(".hidden"), std::string(""), std::string(500, 'x'),
                             std::string("\xFF/\x00/..", 7), std::string("x.sol")}) {
        const std::string c = safeComponent(text);
        EXPECT_FALSE(c.empty());
        EXPECT_NE(c, ".");
        EXPECT_NE(c, "..");
        EXPECT_EQ(c.find('/'), std::string::npos) << c;
        EXPECT_EQ(c.find('\0'), std::string::npos);
        EXPECT_NE(c[0], '.');
        EXPECT_LE(c.size(), 120u);
    }
    EXPECT_NE(safeComponent(std::string(500, 'x')), safeComponent(std::string(501, 'x')));
    // A web path is the movie's own and arrives decoded: its odd parts are escaped, not refused.
    const auto key = sharedObjectKey(webOrigin("http", "h", -1, "/../a b/..%2F/g.swf"), "n", {});
    ASSERT_TRUE(key);
    for (const std::string& f : key->folders) {
        EXPECT_NE(f, "..");
        EXPECT_EQ(f.find('/'), std::string::npos);
    }
}

SolFile saved(const std::string& name, double score) {
    SolFile f;
    f.name = name;
    f.data = {{"score", Value::makeNumber(score)},
              {"who", Value::makeObject({{"name", Value::makeString("Ann")}})},
              {"again", Value::makeReference(0)}};
    return f;
}

SharedObjectKey keyFor(const std::string& name, const MovieOrigin& origin = kWeb) {
    return *sharedObjectKey(origin, name, "/");
}

TEST(SharedObjectStore, FolderStoreKeepsDataAcrossRuns) {
    TempFolder dir;
    const SolFile f = saved("hi", 42);
    {
        FolderSharedObjectStore store(dir.path());
        EXPECT_EQ(store.flush(keyFor("hi"), f), FlushResult::Flushed);
    }
    FolderSharedObjectStore again(dir.path());
    const LoadedSharedObject back = again.load(keyFor("hi"));
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.file, f);
    const fs::path file = dir / keyFor("hi").relativePath();
    EXPECT_EQ(readBytes(file), writeSolFile(f));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

TEST(SharedObjectStore, NothingStoredLoadsEmptyUnderItsName) {
    MemorySharedObjectStore store;
    const LoadedSharedObject l = store.load(keyFor("fresh"));
    EXPECT_FALSE(l.damaged);
    EXPECT_EQ(l.file.name, "fresh");
    EXPECT_TRUE(l.file.data.empty());
}

// Both kinds of store follow the same quota rules.
template <typename Store>
void checkQuota(Store& store) {
    store.setQuota(2000);
    SolFile big;
    big.name = "big";
    big.data = {{"blob", Value::makeString(std::string(1500, 'b'))}};
    SolFile bigger = big;
    bigger.data[0].value.text.append(200, 'c');
    SolFile other = big;
    other.name = "other";
    ASSERT_EQ(store.flush(keyFor("big"), big), FlushResult::Flushed);
    // Rewriting one object counts its new size, not both.
    EXPECT_EQ(store.flush(keyFor("big"), bigger), FlushResult::Flushed);
    // A second object of the same origin does not fit beside it; the refused flush stores nothing.
    EXPECT_EQ(store.flush(keyFor("other"), other), FlushResult::OverQuota);
    EXPECT_TRUE(store.load(keyFor("other")).file.data.empty());
    EXPECT_EQ(store.load(keyFor("big")).file, bigger);
    // Another origin has its own quota.
    EXPECT_EQ(store.flush(keyFor("other", kLocal), other), FlushResult::Flushed);
    EXPECT_LE(store.usage(keyFor("big").origin), 2000u);
    // One object alone over the quota is refused too, and the stored one stays.
    SolFile huge = big;
    huge.data[0].value.text.assign(5000, 'h');
    EXPECT_EQ(store.flush(keyFor("big"), huge), FlushResult::OverQuota);
    EXPECT_EQ(store.load(keyFor("big")).file, bigger);
    store.remove(keyFor("big"));
    EXPECT_EQ(store.flush(keyFor("other"), other), FlushResult::Flushed);
}

TEST(SharedObjectStore, FullStoreRefusesFlushes) {
    TempFolder dir;
    FolderSharedObjectStore folder(dir.path());
    checkQuota(folder);
    MemorySharedObjectStore memory;
    checkQuota(memory);
    EXPECT_EQ(SharedObjectStore::kDefaultQuota, 100u * 1024);
}

TEST(SharedObjectStore, DamagedStoreReadsEmptyAndIsKeptAside) {
    TempFolder dir;
    FolderSharedObjectStore store(dir.path());
    const fs::path file = dir / keyFor("hi").relativePath();
    const std::string garbage = "\x00\xBF not a store";
    dir.write(keyFor("hi").relativePath(), garbage);
    const LoadedSharedObject l = store.load(keyFor("hi"));
    EXPECT_TRUE(l.damaged);
    EXPECT_TRUE(l.file.data.empty());
    EXPECT_FALSE(fs::exists(file));
    const fs::path aside = file.string() + ".damaged-1";
    EXPECT_EQ(readBytes(aside), std::vector<std::uint8_t>(garbage.begin(), garbage.end()));
    // New data goes where the damaged file was; a second damaged file does not replace the first.
    ASSERT_EQ(store.flush(keyFor("hi"), saved("hi", 1)), FlushResult::Flushed);
    dir.write(keyFor("hi").relativePath(), std::string("second"));
    EXPECT_TRUE(store.load(keyFor("hi")).damaged);
    EXPECT_EQ(readBytes(aside), std::vector<std::uint8_t>(garbage.begin(), garbage.end()));
    EXPECT_EQ(readBytes(file.string() + ".damaged-2").size(), 6u);
    // Kept-aside files are not counted against the quota.
    EXPECT_EQ(store.usage(keyFor("hi").origin), 0u);
}

TEST(SharedObjectStore, WhatCannotBeMovedAsideIsNeverWrittenOver) {
    TempFolder dir;
    FolderSharedObjectStore store(dir.path());
    // A folder where the file should be cannot be read, nor moved aside by a hard link.
    fs::create_directories(dir / keyFor("hi").relativePath() / "inside");
    EXPECT_TRUE(store.load(keyFor("hi")).damaged);
    EXPECT_EQ(store.flush(keyFor("hi"), saved("hi", 1)), FlushResult::WriteFailed);
    store.remove(keyFor("hi"));
    EXPECT_TRUE(fs::is_directory(dir / keyFor("hi").relativePath() / "inside"));
}

TEST(SharedObjectStore, LinksAndSpecialFilesAreNotRead) {
    TempFolder dir;
    TempFolder outside;
    const fs::path secret = outside.write("secret.sol", writeSolFile(saved("hi", 7)));
    FolderSharedObjectStore store(dir.path());
    const fs::path file = dir / keyFor("hi").relativePath();
    fs::create_directories(file.parent_path());
    fs::create_symlink(secret, file);
    const LoadedSharedObject l = store.load(keyFor("hi"));
    EXPECT_TRUE(l.damaged);
    EXPECT_TRUE(l.file.data.empty());
    EXPECT_TRUE(fs::exists(secret));
    const fs::path fifo = dir / keyFor("pipe").relativePath();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(store.load(keyFor("pipe")).damaged);  // and does not block
}

TEST(SharedObjectStore, RunKilledMidWriteLeavesTheOldData) {
    TempFolder dir;
    const SolFile before = saved("hi", 5);
    {
        FolderSharedObjectStore store(dir.path());
        ASSERT_EQ(store.flush(keyFor("hi"), before), FlushResult::Flushed);
    }
    // What a run killed between writing and renaming leaves: half a new file beside the old one.
    const auto half = writeSolFile(saved("hi", 6));
    dir.write(keyFor("hi").relativePath() + ".tmp-k1ll3d",
              std::vector<std::uint8_t>(half.begin(), half.begin() + half.size() / 2));
    FolderSharedObjectStore store(dir.path());
    const LoadedSharedObject l = store.load(keyFor("hi"));
    EXPECT_FALSE(l.damaged);
    EXPECT_EQ(l.file, before);
    EXPECT_EQ(store.usage(keyFor("hi").origin), writeSolFile(before).size());
    EXPECT_EQ(store.flush(keyFor("hi"), saved("hi", 6)), FlushResult::Flushed);
    EXPECT_EQ(store.load(keyFor("hi")).file, saved("hi", 6));
}

TEST(SharedObjectStore, ClearingAnOriginLeavesTheOthers) {
    TempFolder dir;
    FolderSharedObjectStore store(dir.path());
    ASSERT_EQ(store.flush(keyFor("a"), saved("a", 1)), FlushResult::Flushed);
    ASSERT_EQ(store.flush(keyFor("a/b"), saved("b", 2)), FlushResult::Flushed);
    ASSERT_EQ(store.flush(keyFor("a", kLocal), saved("a", 3)), FlushResult::Flushed);
    store.clearOrigin(keyFor("a").origin);
    EXPECT_TRUE(store.load(keyFor("a")).file.data.empty());
    EXPECT_TRUE(store.load(keyFor("a/b")).file.data.empty());
    EXPECT_EQ(store.load(keyFor("a", kLocal)).file, saved("a", 3));
    EXPECT_EQ(store.usage(keyFor("a").origin), 0u);
}

TEST(SharedObjectStore, DefaultFolderFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string keptXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_DATA_HOME", "/data/ann", 1);
    EXPECT_EQ(defaultSharedObjectFolder(), fs::path("/data/ann/quelmar/shared-objects"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(defaultSharedObjectFolder(),
              fs::path("/home/ann/.local/share/quelmar/shared-objects"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultSharedObjectFolder(),
              fs::path("/home/ann/.local/share/quelmar/shared-objects"));
    ::unsetenv("HOME");
    EXPECT_EQ(defaultSharedObjectFolder(), std::nullopt);
    if (oldXdg) ::setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", keptHome.c_str(), 1);
}

}  // namespace
}  // namespace swf::loading
