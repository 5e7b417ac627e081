/*
 * Answers the movie window's calls by storing settings and opening movies, and paints the open
 * movie's background colour over the stage area. dispatch first checks that the call is a property
 * put or a method, as its id needs, then converts the arguments with helpers that throw
 * RuntimeError on a wrong count or type. Opening runs from there through openMovie and
 * localMoviePath to readMovieInfo, and the stored movie_ then decides what stageRect and
 * paintEvent work with.
 */
#include "host/flash_control.h"

#include "host/movie_file.h"
#include "host/runtime_error.h"

#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

namespace host {

namespace {
const DispValue& onlyArgument(DispId id, const std::vector<DispValue>& args) {
    if (args.size() != 1)
        throw RuntimeError(
            450, "Wrong number of arguments or invalid property assignment: " + memberName(id));
    return args.front();
}

// Takes whichever type the variant holds: the number 12 becomes "12" and a boolean becomes "True"
// or "False".
QString textArgument(DispId id, const std::vector<DispValue>& args) {
    const DispValue& v = onlyArgument(id, args);
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return QString::number(*i);
    return std::get<VariantBool>(v).isTrue() ? "True" : "False";
}

// A boolean gives its stored value field. Text is trimmed and must be a whole number: " 7 " gives
// 7, while "7a" or empty text raises error 13.
std::int32_t integerArgument(DispId id, const std::vector<DispValue>& args) {
    const DispValue& v = onlyArgument(id, args);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const auto* b = std::get_if<VariantBool>(&v)) return b->value;
    bool ok = false;
    const int n = std::get<QString>(v).trimmed().toInt(&ok);
    if (!ok) throw RuntimeError(13, "Type mismatch: " + memberName(id) + " takes a number");
    return n;
}

// Shares the integer conversion, so any nonzero number is true and text has to hold a number.
bool booleanArgument(DispId id, const std::vector<DispValue>& args) {
    return integerArgument(id, args) != 0;
}

void noArguments(DispId id, const std::vector<DispValue>& args) {
    if (!args.empty())
        throw RuntimeError(
            450, "Wrong number of arguments or invalid property assignment: " + memberName(id));
}
}  // namespace

FlashControl::FlashControl(QWidget* parent) : MovieControl(parent) {
    setObjectName("Flash");
    // paintEvent covers only the stage, and nothing at all without a movie, so Qt must not count
    // on it filling the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

FlashControl::~FlashControl() = default;

// Every call of the movie window arrives here; the engine extends these cases.
void FlashControl::dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) {
    // Only PropertyPut counts as a put; every other call kind passes requireMethod.
    const bool put = kind == CallKind::PropertyPut;
    auto requirePut = [&] {
        if (!put)
            throw RuntimeError(438,
                               "Object doesn't support this property or method: " + memberName(id));
    };
    auto requireMethod = [&] {
        if (put)
            throw RuntimeError(438,
                               "Object doesn't support this property or method: " + memberName(id));
    };
    switch (id) {
        case DispId::Movie:
            requirePut();
            openMovie(textArgument(id, args));
            break;
        case DispId::Quality:
            requirePut();
            // Zero selects "Low" and any other number "High", whereas Quality2 stores its text as
            // given.
            settings_.quality = integerArgument(id, args) == 0 ? "Low" : "High";
            break;
        case DispId::Quality2:
            requirePut();
            settings_.quality = textArgument(id, args);
            break;
        case DispId::Loop:
            requirePut();
            settings_.loop = booleanArgument(id, args);
            break;
        case DispId::Playing:
            requirePut();
            settings_.playing = booleanArgument(id, args);
            break;
        case DispId::ScaleMode:
            requirePut();
            settings_.scaleMode = integerArgument(id, args);
            break;
        case DispId::AlignMode:
            requirePut();
            settings_.alignMode = integerArgument(id, args);
            break;
        case DispId::Play:
            requireMethod();
            noArguments(id, args);
            settings_.playing = true;
            break;
        case DispId::Stop:
            requireMethod();
            noArguments(id, args);
            settings_.playing = false;
            break;
        case DispId::Back:
        case DispId::Forward:
        case DispId::Rewind:
            requireMethod();
            noArguments(id, args);
            break;
        case DispId::Zoom:
            requireMethod();
            settings_.zoom = integerArgument(id, args);
            break;
        default:
            throw RuntimeError(438, "Object doesn't support this property or method");
    }
    update();
}

QString localMoviePath(const QString& source) {
    // The pattern needs "://", so a drive path such as C:/a.swf doesn't match and is returned
    // unchanged as a local path.
    static const QRegularExpression scheme("^([A-Za-z][A-Za-z0-9+.-]*)://");
    const auto match = scheme.match(source);
    if (!match.hasMatch()) return source;
    const QString name = match.captured(1).toLower();
    if (name == "file") {
        const QUrl url(source);
        if (!url.isValid() || !url.isLocalFile())
            throw RuntimeError(RuntimeError::kBadFileName, "Bad file name: '" + source + "'");
        return url.toLocalFile();
    }
    throw RuntimeError(RuntimeError::kObjectError,
                       "Cannot open web addresses yet: '" + source + "'");
}

void FlashControl::openMovie(const QString& source) {
    settings_.movie = source;
    if (source.isEmpty()) {
        movie_.reset();
        return;
    }
    // Dropped before the path is resolved, because localMoviePath can throw: a failed open leaves
    // no movie rather than the previous one, while settings_.movie already holds the new source.
    movie_.reset();
    const QString path = localMoviePath(source);
    movie_ = readMovieInfo(path);
}

// The smaller of the two ratios keeps the whole stage visible. A 400 by 300 stage in an 800 by 800
// control has ratios 2 and 2.67, so it is shown at 800 by 600 with its corner at (0, 100). Without
// a movie, or with an empty stage that would mean dividing by zero, the whole control is used.
QRectF FlashControl::stageRect() const {
    if (!movie_ || movie_->stage.isEmpty()) return QRectF(rect());
    const QSizeF stage = movie_->stage.size();
    const double scale = std::min(width() / stage.width(), height() / stage.height());
    const QSizeF shown = stage * scale;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void FlashControl::paintEvent(QPaintEvent*) {
    if (!movie_) return;
    QPainter painter(this);
    painter.fillRect(stageRect(), movie_->background);
}

}  // namespace host
