#include <gtest/gtest.h>

#include "script_rig.h"
#include "swf/loading/script_loading.h"
#include "swf/script/array_object.h"
#include "temp_folder.h"

namespace swf::loading {
namespace {

using script::Object;
using script::Value;
using script::Vm;

// Records what the classes ask of the program; loads end when the test delivers them.
class RecordingHost : public LoadingHost {
  public:
    explicit RecordingHost(SharedObjectStore* store,
                           MovieOrigin movieOrigin = webOrigin("http", "games.example.com", -1,
                                                               "/arcade/game.swf"))
        : store_(store), origin_(std::move(movieOrigin)) {}
    int startDataLoad(const DataRequest& request) override {
        requests.push_back(request);
        return static_cast<int>(requests.size());
    }
    void cancelLoad(int id) override { cancelled.push_back(id); }
    void sendToWindow(const std::string& url, const std::string& target, const std::string& method,
                      const std::string& body) override {
        windows.push_back(url + "|" + target + "|" + method + "|" + body);
    }
    SharedObjectStore* sharedObjects() override { return store_; }
    const MovieOrigin& origin() const override { return origin_; }

    std::vector<DataRequest> requests;
    std::vector<int> cancelled;
    std::vector<std::string> windows;

  private:
    SharedObjectStore* store_;
    MovieOrigin origin_;
};

// The host lives longer than the machine: a base constructed first and destroyed last.
struct HostFirst {
    explicit HostFirst(SharedObjectStore* store) : host(store) {}
    RecordingHost host;
};

// A machine with the loading classes over a recording host.
class Rig : public HostFirst, public testing::ScriptRig {
  public:
    explicit Rig(SharedObjectStore* store = nullptr) : HostFirst(store), ScriptRig(host) {}
};

TEST(ScriptXml, ParsesIntoLinkedNodes) {
    Rig rig;
    const Value xml =
        rig.make("XML", {rig.str("<?xml version=\"1.0\"?><menu id=\"m\"><item>A &amp; B</item>"
                                 "<item n=\"2\"/></menu>")});
    EXPECT_EQ(rig.get(xml, "status").asNumber(), 0);
    EXPECT_EQ(rig.text(rig.get(xml, "xmlDecl")), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(rig.text(rig.get(xml, "firstChild.nodeName")), "menu");
    EXPECT_EQ(rig.text(rig.get(xml, "firstChild.attributes.id")), "m");
    EXPECT_EQ(rig.get(xml, "firstChild.childNodes.length").asNumber(), 2);
    EXPECT_EQ(rig.text(rig.get(xml, "firstChild.firstChild.firstChild.nodeValue")), "A & B");
    EXPECT_EQ(rig.get(xml, "firstChild.firstChild.firstChild.nodeType").asNumber(), 3);
    EXPECT_EQ(rig.text(rig.get(xml, "firstChild.lastChild.attributes.n")), "2");
    EXPECT_TRUE(rig.vm().strictEquals(rig.get(xml, "firstChild.firstChild.nextSibling"),
                                      rig.get(xml, "firstChild.lastChild")));
    EXPECT_TRUE(rig.vm().strictEquals(rig.get(xml, "firstChild.lastChild.parentNode"),
                                      rig.get(xml, "firstChild")));
    EXPECT_TRUE(rig.get(xml, "firstChild.firstChild.previousSibling").isNull());
    EXPECT_EQ(
        rig.text(rig.call(xml, "toString")),
        "<?xml version=\"1.0\"?><menu id=\"m\"><item>A &amp; B</item><item n=\"2\" /></menu>");
    const Value broken = rig.make("XML", {rig.str("<a><b></a>")});
    EXPECT_EQ(rig.get(broken, "status").asNumber(), -9);
    // ignoreWhite set before parsing drops the blank text between elements.
    const Value white = rig.make("XML");
    rig.set(white, "ignoreWhite", Value::boolean(true));
    rig.call(white, "parseXML", {rig.str("<a>\n  <b/>\n</a>")});
    EXPECT_EQ(rig.get(white, "firstChild.childNodes.length").asNumber(), 1);
}

TEST(ScriptXml, EditingKeepsTheLinksRight) {
    Rig rig;
    const Value xml = rig.make("XML");
    const Value list = rig.call(xml, "createElement", {rig.str("list")});
    rig.call(xml, "appendChild", {list});
    const Value a = rig.call(xml, "createElement", {rig.str("a")});
    const Value c = rig.call(xml, "createElement", {rig.str("c")});
    rig.call(list, "appendChild", {a});
    rig.call(list, "appendChild", {c});
    const Value b = rig.call(xml, "createTextNode", {rig.str("b<")});
    rig.call(list, "insertBefore", {b, c});
    EXPECT_EQ(rig.text(rig.call(xml, "toString")), "<list><a />b&lt;<c /></list>");
    EXPECT_TRUE(rig.vm().strictEquals(rig.get(a, "nextSibling"), b));
    // Appending an ancestor under its own child would make a loop: refused.
    rig.call(a, "appendChild", {list});
    EXPECT_EQ(rig.text(rig.call(xml, "toString")), "<list><a />b&lt;<c /></list>");
    const Value copy = rig.call(list, "cloneNode", {Value::boolean(true)});
    rig.call(b, "removeNode");
    EXPECT_EQ(rig.text(rig.call(xml, "toString")), "<list><a /><c /></list>");
    EXPECT_TRUE(rig.get(b, "parentNode").isNull());
    EXPECT_EQ(rig.text(rig.call(copy, "toString")), "<list><a />b&lt;<c /></list>");
    EXPECT_TRUE(rig.call(list, "hasChildNodes").asBoolean());
}

TEST(ScriptXml, LoadsEndInOnLoad) {
    Rig rig;
    const Value xml = rig.make("XML");
    rig.record(xml, "onLoad");
    Rig::calls().clear();
    EXPECT_TRUE(rig.call(xml, "load", {rig.str("menu.xml")}).asBoolean());
    ASSERT_EQ(rig.host.requests.size(), 1u);
    EXPECT_EQ(rig.host.requests[0].url, "menu.xml");
    EXPECT_EQ(rig.host.requests[0].method, "GET");
    EXPECT_FALSE(rig.get(xml, "loaded").asBoolean());
    rig.loading.progress(1, 10, 20);
    EXPECT_EQ(rig.call(xml, "getBytesLoaded").asNumber(), 10);
    EXPECT_EQ(rig.call(xml, "getBytesTotal").asNumber(), 20);
    rig.loading.deliver(1, {true, "<menu><item/></menu>", ""});
    EXPECT_EQ(Rig::calls(), std::vector<std::string>{"true"});
    EXPECT_TRUE(rig.get(xml, "loaded").asBoolean());
    EXPECT_EQ(rig.text(rig.get(xml, "firstChild.nodeName")), "menu");
    // A failed load: onLoad(false), and nothing is parsed.
    rig.call(xml, "load", {rig.str("missing.xml")});
    rig.loading.deliver(2, {false, "", "404"});
    EXPECT_EQ(Rig::calls(), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(rig.loading.pending(), 0u);
}

TEST(ScriptLoadVars, DecodesSendsAndLoads) {
    Rig rig;
    const Value vars = rig.make("LoadVars");
    rig.call(vars, "decode", {rig.str("name=Ann+Lee&score=10")});
    EXPECT_EQ(rig.text(rig.get(vars, "name")), "Ann Lee");
    // In the order for..in visits them, newest first, as the classic player sends them.
    EXPECT_EQ(rig.text(rig.call(vars, "toString")), "score=10&name=Ann%20Lee");
    rig.call(vars, "addRequestHeader", {rig.str("X-Game"), rig.str("space")});
    rig.call(vars, "addRequestHeader", {rig.str("Host"), rig.str("evil.example")});  // refused
    const Value reply = rig.make("LoadVars");
    rig.record(reply, "onLoad");
    Rig::calls().clear();
    EXPECT_TRUE(
        rig.call(vars, "sendAndLoad", {rig.str("save.php"), reply, rig.str("POST")}).asBoolean());
    ASSERT_EQ(rig.host.requests.size(), 1u);
    const DataRequest& r = rig.host.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "score=10&name=Ann%20Lee");
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].first, "X-Game");
    rig.loading.deliver(1, {true, "saved=1&rank=3", ""});
    EXPECT_EQ(Rig::calls(), std::vector<std::string>{"true"});
    EXPECT_EQ(rig.text(rig.get(reply, "rank")), "3");
    // GET puts the variables in the address.
    rig.call(vars, "sendAndLoad", {rig.str("top.php?x=1"), reply, rig.str("GET")});
    EXPECT_EQ(rig.host.requests[1].url, "top.php?x=1&score=10&name=Ann%20Lee");
    // send goes to a window, for the user to confirm.
    rig.call(vars, "send", {rig.str("http://example.org/form"), rig.str("_blank"), rig.str("GET")});
    ASSERT_EQ(rig.host.windows.size(), 1u);
    EXPECT_EQ(rig.host.windows[0], "http://example.org/form|_blank|GET|score=10&name=Ann%20Lee");
}

TEST(ScriptLoadVars, LoadVariablesFillsTheClip) {
    Rig rig;
    const Value clip = rig.make("Object");
    rig.set(clip, "level", rig.str("3"));
    std::vector<Object*> arrived;
    rig.loading.variablesArrived = [&](Object* o) { arrived.push_back(o); };
    EXPECT_TRUE(rig.loading.loadVariables(clip.objectOrNull(), "vars.txt", "GET"));
    EXPECT_EQ(rig.host.requests.back().url, "vars.txt?level=3");
    rig.loading.deliver(1, {true, "title=Space&lives=3", ""});
    EXPECT_EQ(rig.text(rig.get(clip, "title")), "Space");
    EXPECT_EQ(rig.text(rig.get(clip, "lives")), "3");
    EXPECT_EQ(arrived, std::vector<Object*>{clip.objectOrNull()});
    rig.loading.loadVariables(clip.objectOrNull(), "gone.txt", "");
    EXPECT_EQ(rig.host.requests.back().url, "gone.txt");
    rig.loading.deliver(2, {false, "", "404"});
    EXPECT_EQ(arrived.size(), 1u);
}

TEST(ScriptLoadVars, UseCodepageReadsLoadedTextAsLatin1) {
    // "café" in Latin-1, raw and escaped, and in UTF-8.
    const std::string latin1 = "a=caf\xe9&b=caf%E9", utf8 = "a=caf\xc3\xa9";
    struct Case {
        bool codepage;
        const char* a;  // what `a` holds after each load
        const char* b;
    };
    // Without the code page the bytes are kept as they came.
    const Case cases[] = {{false, "caf\xe9", "caf\xe9"}, {true, "caf\xc3\xa9", "caf\xc3\xa9"}};
    for (const Case& c : cases) {
        Rig rig;
        rig.set(rig.global("System"), "useCodepage", Value::boolean(c.codepage));
        const Value clip = rig.make("Object");
        rig.loading.loadVariables(clip.objectOrNull(), "vars.txt", "");
        rig.loading.deliver(1, {true, latin1, ""});
        EXPECT_EQ(rig.text(rig.get(clip, "a")), c.a) << c.codepage;
        EXPECT_EQ(rig.text(rig.get(clip, "b")), c.b) << c.codepage;
        const Value vars = rig.make("LoadVars");
        rig.call(vars, "decode", {rig.str("b=caf%E9")});
        EXPECT_EQ(rig.text(rig.get(vars, "b")), c.b) << c.codepage;
        // UTF-8 text reads as Latin-1 too once the movie asks for the code page.
        rig.loading.loadVariables(clip.objectOrNull(), "utf8.txt", "");
        rig.loading.deliver(2, {true, utf8, ""});
        EXPECT_EQ(rig.text(rig.get(clip, "a")), c.codepage ? "caf\xc3\x83\xc2\xa9" : "caf\xc3\xa9")
            << c.codepage;
    }
}

TEST(ScriptSharedObject, DataSurvivesARunInTheClassicFormat) {
    testing::TempFolder dir;
    {
        FolderSharedObjectStore store(dir.path());
        Rig rig(&store);
        const Value so = rig.call(rig.global("SharedObject"), "getLocal", {rig.str("save")});
        ASSERT_TRUE(so.isObject());
        const Value data = rig.get(so, "data");
        rig.set(data, "score", Value::number(1200));
        rig.set(data, "name", rig.str("Ann"));
        const Value player = rig.make("Object");
        rig.set(data, "player", player);
        rig.set(player, "self", player);  // a cycle
        const Value levels = rig.make("Array");
        rig.call(levels, "push", {Value::number(1), Value::number(2)});
        rig.set(data, "levels", levels);
        rig.set(data, "when", rig.make("Date", {Value::number(1.7e12)}));
        rig.set(data, "doc", rig.make("XML", {rig.str("<save slot=\"2\"/>")}));
        EXPECT_TRUE(rig.call(so, "flush").asBoolean());
        EXPECT_GT(rig.call(so, "getSize").asNumber(), 50);
        // The same name gives the same object within a run.
        EXPECT_TRUE(rig.vm().strictEquals(
            rig.call(rig.global("SharedObject"), "getLocal", {rig.str("save")}), so));
    }
    FolderSharedObjectStore store(dir.path());
    Rig rig(&store);
    const Value so = rig.call(rig.global("SharedObject"), "getLocal", {rig.str("save")});
    EXPECT_EQ(rig.get(so, "data.score").asNumber(), 1200);
    EXPECT_EQ(rig.text(rig.get(so, "data.name")), "Ann");
    EXPECT_TRUE(rig.vm().strictEquals(rig.get(so, "data.player.self"), rig.get(so, "data.player")));
    EXPECT_EQ(rig.get(so, "data.levels.length").asNumber(), 2);
    EXPECT_EQ(rig.call(rig.get(so, "data.when"), "getTime").asNumber(), 1.7e12);
    EXPECT_EQ(rig.text(rig.get(so, "data.doc.firstChild.attributes.slot")), "2");
    const auto file = dir / "web/games.example.com/arcade/game.swf/save.sol";
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    rig.call(so, "clear");
    EXPECT_TRUE(rig.get(so, "data.score").isUndefined());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ScriptSharedObject, RefusalsAsTheClassicPlayerGivesThem) {
    MemorySharedObjectStore store;
    store.setQuota(200);
    Rig rig(&store);
    const Value shared = rig.global("SharedObject");
    EXPECT_TRUE(rig.call(shared, "getLocal", {rig.str("../escape")}).isNull());
    EXPECT_TRUE(rig.call(shared, "getLocal", {rig.str("x"), rig.str("/elsewhere")}).isNull());
    const Value so = rig.call(shared, "getLocal", {rig.str("big"), rig.str("/")});
    ASSERT_TRUE(so.isObject());
    rig.set(rig.get(so, "data"), "blob", rig.str(std::string(500, 'b')));
    rig.record(so, "onStatus");
    Rig::calls().clear();
    EXPECT_FALSE(rig.call(so, "flush").asBoolean());
    EXPECT_EQ(Rig::calls(), std::vector<std::string>{"SharedObject.Flush.Failed"});
    Rig none;  // no store at all
    EXPECT_TRUE(none.call(none.global("SharedObject"), "getLocal", {none.str("x")}).isNull());
}

TEST(ScriptConnections, ConnectToNothing) {
    Rig rig;
    EXPECT_FALSE(
        rig.call(rig.make("XMLSocket"), "connect", {rig.str("example.org"), Value::number(80)})
            .asBoolean());
    EXPECT_FALSE(
        rig.call(rig.make("LocalConnection"), "connect", {rig.str("channel")}).asBoolean());
}

}  // namespace
}  // namespace swf::loading
