/*
 * Fetches sound files for scripts and turns the loader's events into SoundFileNews. files_
 * remembers for each load how much has been passed on and which tags were read; pump hands back
 * the events of loads not listed there.
 */
#include "control/movie_sound_files.h"

namespace control {

int MovieSoundFiles::loadSoundFile(const std::string& url) {
    const int id = loader_.load(QString::fromStdString(url));
    files_[id] = {};
    return id;
}

void MovieSoundFiles::cancelSoundFile(int id) {
    if (files_.erase(id)) loader_.cancel(id);
}

std::vector<LoadEvent> MovieSoundFiles::pump(std::vector<LoadEvent> events,
                                             swf::script::ScriptSounds& sounds,
                                             swf::script::Vm& vm) {
    using swf::script::SoundFileNews;
    std::vector<LoadEvent> others;
    for (LoadEvent& e : events) {
        auto it = files_.find(e.id);
        if (it == files_.end()) {
            others.push_back(std::move(e));
            continue;
        }
        File& f = it->second;
        SoundFileNews news;
        news.total = e.total;
        // Progress and the ending carry every byte so far; only the new ones go on.
        const std::span all(reinterpret_cast<const std::uint8_t*>(e.bytes.constData()),
                            static_cast<std::size_t>(e.bytes.size()));
        // With 4000 bytes passed on and 6000 here, the news carries the last 2000, while the
        // length scan gets all 6000.
        if (e.type != LoadEvent::Type::Failed && e.bytes.size() > f.fed) {
            news.bytes = all.subspan(static_cast<std::size_t>(f.fed));
            f.fed = e.bytes.size();
            f.length.scan(all);
            if (!f.tagRead) {
                const auto tagSize = swf::sound::id3v2Size(all);
                // Tried again with each new piece until the whole tag is in, then read just once.
                // The names found are kept so that the tag at the end cannot repeat them.
                if (tagSize && all.size() >= *tagSize) {
                    f.tagRead = true;
                    news.id3 = swf::sound::readId3v2(all);
                    for (const auto& tag : news.id3) f.named.insert(tag.first);
                }
            }
        }
        news.durationMs = f.length.durationMs();
        if (e.type == LoadEvent::Type::Completed) {
            news.end = SoundFileNews::End::Loaded;
            // A tag at the end adds what the one at the start did not say.
            for (auto& [name, value] : swf::sound::readId3v1(all))
                if (!value.empty() && f.named.insert(name).second)
                    news.id3.emplace_back(name, value);
        } else if (e.type == LoadEvent::Type::Failed) {
            news.end = SoundFileNews::End::Failed;
        }
        // The record goes before the news is told, so a cancelSoundFile() for this id from then on
        // does nothing; f must not be used after this.
        if (news.end != SoundFileNews::End::More) files_.erase(it);
        // news.bytes points into the event's own bytes, so it is valid only while that event is.
        sounds.fileNews(vm, e.id, news);
    }
    return others;
}

}  // namespace control
