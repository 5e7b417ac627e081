#include "control/saved_data_menu.h"

#include "control/flash_control.h"
#include "control/movie_loader.h"
#include "control_fixture.h"
#include "scripted_interaction.h"
#include "swf/loading/shared_object_key.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using control::DispId;
using control::FlashControl;
using swf::loading::FlushResult;

class SavedDataMenu : public control::testing::ControlTest {
  protected:
    void SetUp() override {
        oldXdg_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    void TearDown() override {
        if (oldXdg_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldXdg_);
    }

    // Saves one SharedObject for a movie in the user's store and returns where.
    std::filesystem::path saveFor(const QString& movie, const std::string& name) {
        auto address = std::get<control::MovieAddress>(control::movieAddress(movie));
        auto key = *swf::loading::sharedObjectKey(address.origin, name, std::nullopt);
        swf::loading::FolderSharedObjectStore store(*swf::loading::defaultSharedObjectFolder());
        swf::loading::SolFile file{name, {{"score", swf::amf0::Value::makeNumber(3)}}};
        EXPECT_EQ(store.flush(key, file), FlushResult::Flushed);
        return store.root() / key.relativePath();
    }

    QTemporaryDir data_;
    QByteArray oldXdg_;
};

TEST_F(SavedDataMenu, ClearsThisMovieOnlyOnceTheUserAgrees) {
    host::testing::ScriptedInteraction person;
    const QString movie = write("game.swf", control::testing::movingSquareMovie(2));
    QTemporaryDir elsewhere;
    const QString otherMovie = elsewhere.filePath("other.swf");
    QFile(otherMovie).open(QIODevice::WriteOnly);
    const auto mine = saveFor(movie, "best");
    const auto theirs = saveFor(otherMovie, "best");

    FlashControl control;
    control.put(DispId::Movie, movie);
    auto openMenu = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                control.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&control, &event);
        QMenu* menu = control.findChild<QMenu*>();
        EXPECT_NE(menu, nullptr);
        return menu;
    };
    QMenu* menu = openMenu();
    ASSERT_TRUE(menu);
    // With no movie menu and the Menu setting off: this entry and About.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), control::kClearSavedDataCaption);
    person.questionAnswers = {false};
    menu->actions()[0]->trigger();
    EXPECT_TRUE(std::filesystem::exists(mine));  // refused: nothing cleared
    menu->close();
    QApplication::processEvents();

    menu = openMenu();
    ASSERT_TRUE(menu);
    person.questionAnswers = {true};
    menu->actions()[0]->trigger();
    ASSERT_EQ(person.questions.size(), 2u);
    EXPECT_TRUE(person.questions[1].text.contains(movie));
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(theirs));
    menu->close();
}

}  // namespace
