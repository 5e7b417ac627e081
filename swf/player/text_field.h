#pragma once

// The live state of one text field on stage (a DefineEditText instance or a field a script
// made): its text with the format of every character, its settings, its scroll position and
// the caret and selection of editing. The renderer draws from this state; scripts (TextField)
// and typing (text_input.h) change it, and every change counts as a change of the instance, so
// pictures and partial redraws follow. Paragraphs are separated by '\r'; positions and lengths
// count UTF-16 code units, as scripts count characters.
//
// Line metrics (how the text breaks into lines, their heights, where each character sits) come
// from a TextMeasurer the host installs in the player (the renderer's, which lays out text as
// it draws it); without one they are estimated from the font sizes.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/player/text_format.h"

namespace swf {

class DisplayObject;
class TextField;

// The inset between a field's bounds and its text on every side, in twips.
inline constexpr double kTextFieldGutter = 40;
// Text a field holds at most (code units); what goes past it is dropped.
inline constexpr std::size_t kMaxFieldText = 1 << 21;
// Format runs a field holds at most; past it, new formats join the run before.
inline constexpr std::size_t kMaxFormatRuns = 8192;

enum class TextAutoSize : std::uint8_t { None, Left, Center, Right };

// An image an <img> tag puts in a field: shown by a clip inside the field (named by `id`),
// beside which the text flows. `position` is where the tag stood in the text; sizes are twips
// (width and height 0 when the tag gives none: the image's own size then).
struct TextImage {
    std::size_t position = 0;
    std::string src, id;
    double width = 0, height = 0;
    bool right = false;  // align="right"; otherwise at the left margin
    double hspace = 160, vspace = 160;
    bool operator==(const TextImage&) const = default;
};
// Images a field holds at most; later tags are read as nothing.
inline constexpr std::size_t kMaxFieldImages = 64;

// One laid-out line: the text [begin, end) it shows (its paragraph break excluded), its box
// in field twips before scrolling, and the x of every caret position on it (end - begin + 1).
struct TextLineMetrics {
    std::size_t begin = 0, end = 0;
    double top = 0, height = 0, ascent = 0;
    double width = 0;
    std::vector<double> caretX;
};

struct TextFieldMetrics {
    std::vector<TextLineMetrics> lines;
    double textWidth = 0, textHeight = 0;  // twips, as textWidth and textHeight report them
    Rect bounds;                           // the field's bounds after auto-sizing
    // Where each of the field's images sits (its own box, in field twips before scrolling).
    std::vector<Rect> images;
};

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual TextFieldMetrics measure(const DisplayObject& instance, const TextField& field) = 0;
};

// Metrics estimated from the font sizes alone (half an em a character).
TextFieldMetrics estimateTextMetrics(const TextField& field);

struct TextFieldSettings {
    bool html = false;
    bool multiline = false, wordWrap = false, password = false;
    bool input = false;  // type "input", else "dynamic"
    bool selectable = true;
    bool border = false, background = false;
    std::uint32_t borderColor = 0x000000, backgroundColor = 0xffffff;
    bool embedFonts = false;
    bool condenseWhite = false;
    TextAutoSize autoSize = TextAutoSize::None;
    std::size_t maxChars = 0;  // 0: no limit
    std::u16string restrict;   // empty: anything may be typed
    std::string variable;      // the variable the field shows, "" for none
    std::string antiAliasType = "normal";
    bool mouseWheelEnabled = true;
    bool operator==(const TextFieldSettings&) const = default;
};

class TextField {
  public:
    struct Run {
        std::size_t end = 0;  // the run covers up to here from the previous run's end
        TextFormat format;
        bool operator==(const Run&) const = default;
    };

    // A field as its definition first shows it (`fontName` is its font's name, "" for none).
    TextField(DisplayObject& owner, const EditTextDefinition& definition, std::string fontName,
              int swfVersion);

    const std::u16string& text() const { return text_; }
    std::size_t length() const { return text_.size(); }
    const std::vector<Run>& runs() const { return runs_; }
    const TextFieldSettings& settings() const { return settings_; }
    // For a change of settings: counts as a change of the field.
    TextFieldSettings& editSettings();

    // Plain text replacing all, in the new-text format; '\n' and "\r\n" become '\r'.
    void setText(std::u16string_view text);
    // HTML replacing all (html_text.h).
    void setHtmlText(std::string_view html);
    std::string htmlText() const;
    // The images the HTML put in, in the order of their tags, and the size each shows at
    // (its tag's, else what it holds; 0 by 0 when neither tells).
    const std::vector<TextImage>& images() const { return images_; }
    std::pair<double, double> imageSize(std::size_t index) const;
    // The clips showing the images are made once the field is on stage (by the clip that
    // holds it), and follow each change of the images, of the layout and of scrolling.
    void showImages();
    // What an image's clip shows has changed (a loaded picture or movie arrived in it): an
    // image without a size in its tag takes the new content's, and the text flows around it.
    void imageContentChanged();
    // Measures the images' clips again (after the scripts of the step that filled them).
    void refreshImageSizes();
    // Replaces [begin, end) (clamped) with plain text in the format at `begin` (the new-text
    // format for an empty field); returns where the new text ends.
    std::size_t replace(std::size_t begin, std::size_t end, std::u16string_view with);
    std::size_t replace(std::size_t begin, std::size_t end, std::u16string_view with,
                        const TextFormat& format);

    // The format at a position (the last character's past the end; the new-text format when
    // empty), and what all of [begin, end) share.
    const TextFormat& formatAt(std::size_t index) const;
    TextFormatChange commonFormat(std::size_t begin, std::size_t end) const;
    // setTextFormat: paragraph fields apply to every paragraph the range touches.
    void applyFormat(std::size_t begin, std::size_t end, const TextFormatChange& change);
    const TextFormat& newTextFormat() const { return newFormat_; }
    void setNewTextFormat(const TextFormatChange& change);

    // The bounds set (by the definition, createTextField, _width and _height), and those the
    // field has after auto-sizing.
    const Rect& setBounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Rect bounds() const;

    // Lines as laid out; measured again after each change.
    const TextFieldMetrics& metrics() const;
    // Scrolling: scroll is the first line shown (from 1), hscroll twips shifted left.
    int scroll() const { return scroll_; }
    int maxScroll() const;
    int bottomScroll() const;
    double hscroll() const { return hscroll_; }
    double maxHScroll() const;
    // Each returns true when the position changed.
    bool setScroll(int line);
    bool setHScroll(double twips);

    // Editing: the selection is [selectionBegin, selectionEnd); the caret sits at one end.
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionBegin() const { return std::min(caret_, anchor_); }
    std::size_t selectionEnd() const { return std::max(caret_, anchor_); }
    void select(std::size_t anchor, std::size_t caret);
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    bool caretShown() const { return focused_ && caretOn_ && settings_.input; }
    bool caretOn() const { return caretOn_; }
    void setCaretOn(bool on);
    // Scrolls so that the caret's line and x show; true when the position changed.
    bool scrollToCaret();
    // The caret position nearest a point in field twips, and the line a position is on.
    std::size_t positionAt(double x, double y) const;
    // The character drawn under a point in field twips (inside its line's box), if any.
    std::optional<std::size_t> characterAt(double x, double y) const;
    std::size_t lineOf(std::size_t position) const;
    // The field's x and y of a position, before scrolling (its line's top).
    double caretX(std::size_t position) const;

    // A copy of another field's text, formats, settings and bounds (a duplicated clip's fields
    // show what the original's show); scrolling and editing start afresh.
    void copyFrom(const TextField& other);

    // Undo of the last edit typed: the text, formats and selection before it.
    void keepUndo();
    bool undo();

    // Counts changes to what the field shows, so that a cache of its layout knows it is old.
    std::uint64_t version() const { return version_; }
    int swfVersion() const { return swfVersion_; }
    // The font the definition names (as the movie's dictionary has it), for the renderer.
    std::optional<std::uint16_t> definitionFont() const { return definitionFont_; }
    bool definitionUsesOutlines() const { return useOutlines_; }

    // A style sheet's formats for the names of HTML tags and classes; set by TextField's
    // styleSheet (the selector is "p", ".name", ...).
    using StyleLookup = std::function<std::optional<TextFormatChange>(std::string_view)>;
    void setStyleSheet(StyleLookup lookup);
    const StyleLookup& styleSheet() const { return styleSheet_; }

  private:
    void changed();
    void clampState();
    std::size_t runIndexAt(std::size_t index) const;
    void splitAt(std::size_t index);
    void mergeRuns();
    void setImages(std::vector<TextImage> images);
    void placeImages();
    // Measures what each image's clip shows; true when a size changed.
    bool measureImages();

    DisplayObject& owner_;
    std::u16string text_;
    std::vector<Run> runs_;
    TextFormat newFormat_;
    TextFieldSettings settings_;
    Rect bounds_;
    int swfVersion_ = 8;
    std::optional<std::uint16_t> definitionFont_;
    bool useOutlines_ = false;
    StyleLookup styleSheet_;
    std::vector<TextImage> images_;
    bool imagesShown_ = false;
    // The size of what each image's clip shows (twips), when it shows something.
    std::vector<std::optional<std::pair<double, double>>> imageOwnSizes_;

    int scroll_ = 1;
    double hscroll_ = 0;
    std::size_t caret_ = 0, anchor_ = 0;
    bool focused_ = false, caretOn_ = true;

    struct Snapshot {
        std::u16string text;
        std::vector<Run> runs;
        std::size_t caret = 0, anchor = 0;
    };
    std::unique_ptr<Snapshot> undo_;

    std::uint64_t version_ = 1;
    mutable std::uint64_t measuredVersion_ = 0;
    mutable const TextMeasurer* measuredWith_ = nullptr;
    mutable TextFieldMetrics metrics_;
};

// Whether a character may be typed into a field with this restrict string ("A-Z0-9", "^ab",
// "\\-" for a hyphen); an empty string allows everything.
bool restrictAllows(std::u16string_view restrict, char16_t c);

// UTF-8 and UTF-16 (malformed input reads as U+FFFD).
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view units);

}  // namespace swf
