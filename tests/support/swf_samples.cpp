#include "swf_samples.h"

#include "text_writer.h"

namespace swf::testing {
namespace {

ShapeDesc squareShape(Fill fill) {
    ShapeDesc d;
    d.fills = {std::move(fill)};
    d.lines = {Line::solid(20, {0, 0, 0, 255})};
    d.moveStyle(0, 0, 1, 0, 1).lineBy(400, 0).lineBy(0, 400).curveBy(-200, 100, -200, -100);
    d.lineBy(0, -400);
    return d;
}

FontSpec sampleFont(std::uint16_t id) {
    FontSpec f;
    f.id = id;
    f.name = "Sample";
    f.glyphs = {squareGlyph(0, -800, 600), squareGlyph(100, -700, 400)};
    f.codes = {'A', 'B'};
    f.layout = true;
    f.ascent = 900;
    f.descent = 200;
    f.leading = 40;
    f.advances = {700, 600};
    f.kerning = {{'A', 'B', -30}};
    return f;
}

}  // namespace

std::vector<SampleTag> sampleTags() {
    std::vector<SampleTag> t;
    auto add = [&](std::string name, std::uint16_t code, Bytes body) {
        t.push_back({std::move(name), code, std::move(body)});
    };
    add("FileAttributes", kFileAttributes, fileAttributes(false, true, true));
    add("Metadata", kMetadata, {'<', 'x', '/', '>', 0});
    add("SetBackgroundColor", kSetBackgroundColor, {0x33, 0x66, 0x99});

    Matrix gm;
    gm.scaleX = gm.scaleY = 0.25;
    Fill focal = Fill::gradient(0x13, gm, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}});
    focal.spread = 1;
    focal.focalPoint = 0.5;
    add("DefineShape", kDefineShape,
        defineShape(1, {0, 400, 0, 400}, squareShape(Fill::solid({1, 2, 3, 255})), 1));
    add("DefineShape2", kDefineShape2,
        defineShape(2, {0, 400, 0, 400},
                    squareShape(Fill::gradient(0x10, gm, {{0, {}}, {255, {9, 9, 9, 255}}})), 2));
    add("DefineShape3", kDefineShape3,
        defineShape(3, {0, 400, 0, 400}, squareShape(Fill::bitmap(20, gm)), 3));
    {
        ShapeDesc d = squareShape(focal);
        Line thick;
        thick.width = 60;
        thick.join = 2;
        thick.miterLimit = 4;
        thick.hasFill = true;
        thick.fill = Fill::solid({5, 5, 5, 200});
        d.lines.push_back(thick);
        d.newStyles({Fill::solid({7, 7, 7, 7})}, {Line::solid(10, {1, 1, 1, 1})});
        d.moveStyle(10, 10, 1, 0, 1).lineBy(50, 50);
        add("DefineShape4", kDefineShape4, defineShape(4, {0, 400, 0, 400}, d, 4));
    }
    {
        ShapeDesc a = squareShape(Fill::solid({255, 0, 0, 255}));
        ShapeDesc b = squareShape(Fill::solid({0, 0, 255, 0}));
        b.lines[0].width = 80;
        add("DefineMorphShape", kDefineMorphShape,
            defineMorphShape(5, 1, {0, 400, 0, 400}, {0, 800, 0, 800}, a, b));
        a.lines[0].join = 1;
        b.lines[0].join = 1;
        add("DefineMorphShape2", kDefineMorphShape2,
            defineMorphShape(6, 2, {0, 400, 0, 400}, {0, 800, 0, 800}, a, b));
    }

    const Bytes jpegLike = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xD9};
    const Bytes alpha = zlibCompress(Bytes(4, 0x80));
    add("JPEGTables", kJPEGTables, {0xFF, 0xD8, 0xFF, 0xD9});
    add("DefineBits", kDefineBits, defineBitsJpeg(10, jpegLike));
    add("DefineBitsJPEG2", kDefineBitsJPEG2, defineBitsJpeg(11, jpegLike));
    add("DefineBitsJPEG3", kDefineBitsJPEG3, defineBitsJpeg(12, jpegLike, &alpha));
    add("DefineBitsJPEG4", kDefineBitsJPEG4, defineBitsJpeg(13, jpegLike, &alpha, 1.5));
    add("DefineBitsLossless", kDefineBitsLossless,
        defineBitsLossless(14, 3, 2, 2, 2, {255, 0, 0, 0, 255, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    add("DefineBitsLossless2", kDefineBitsLossless2,
        defineBitsLossless(20, 5, 1, 2, 0, {255, 1, 2, 3, 128, 4, 5, 6}));

    FontSpec font = sampleFont(30);
    add("DefineFont", kDefineFont, defineFontBody(sampleFont(31)));
    add("DefineFontInfo", kDefineFontInfo, defineFontInfoBody(sampleFont(31), 1));
    add("DefineFont2", kDefineFont2, defineFont2Body(font, 2));
    add("DefineFont3", kDefineFont3, defineFont2Body(sampleFont(32), 3));
    {
        BitWriter w;
        w.u16(32);
        w.string("Sample Sans");
        w.string("(c) nobody");
        add("DefineFontName", 88, w.data());
    }
    {
        BitWriter w;  // DefineFontAlignZones for font 32: hint 1, two glyphs of two zones
        w.u16(32);
        w.u8(0x40);
        for (int g = 0; g < 2; ++g) {
            w.u8(2);
            for (int z = 0; z < 4; ++z) w.u16(0x3C00);  // half float 1.0
            w.u8(0x03);
        }
        add("DefineFontAlignZones", 73, w.data());
    }
    TextRecordSpec rec;
    rec.fontId = 30;
    rec.height = 240;
    rec.color = Color{0x11, 0x22, 0x33, 0xFF};
    rec.x = 20;
    rec.y = 200;
    rec.glyphs = {{0, 700}, {1, 600}};
    add("DefineText", kDefineText, defineTextBody(33, {0, 2000, 0, 400}, {}, {rec}, 1));
    add("DefineText2", kDefineText2, defineTextBody(34, {0, 2000, 0, 400}, {}, {rec}, 2));
    {
        EditTextSpec e;
        e.id = 35;
        e.bounds = {0, 2000, 0, 400};
        e.fontId = 30;
        e.color = Color{0, 0, 0, 0xFF};
        e.maxLength = 20;
        e.layout = true;
        e.align = 2;
        e.variableName = "field";
        e.text = "Hello \xC3\xA9";
        e.html = true;
        add("DefineEditText", kDefineEditText, defineEditTextBody(e));
    }

    ButtonRecord up;
    up.characterId = 1;
    ButtonRecord hit;
    hit.states = 8;
    hit.characterId = 2;
    hit.colorTransform.hasAdd = true;
    hit.colorTransform.add[0] = 10;
    hit.blendMode = 3;
    hit.filterList = FilterList().blur(2, 2, 1).bytes();
    add("DefineButton", kDefineButton, defineButton(40, {up}, {0x07, 0x00}));
    add("DefineButton2", kDefineButton2,
        defineButton2(41, true, {up, hit}, {{0x01, 0, {0x06, 0x00}}, {0x100, 65, {0x07, 0x00}}}));
    {
        BitWriter w;  // DefineButtonCxform for button 40
        w.u16(40);
        ColorTransform c;
        c.hasMult = true;
        c.mult[1] = 128;
        writeColorTransform(w, c, false);
        add("DefineButtonCxform", kDefineButtonCxform, w.data());
    }

    SoundInfo loop;
    loop.loops = 3;
    loop.inPoint = 10;
    loop.envelope = {{0, 32768, 0}, {44100, 0, 32768}};
    {
        BitWriter w;  // DefineButtonSound for button 40: only the release sound
        w.u16(40);
        w.u16(0);
        w.u16(0);
        w.u16(0);
        w.u16(50);
        writeSoundInfo(w, loop);
        add("DefineSound", kDefineSound,
            defineSound(50, 3, 1, true, false, 4, {1, 0, 2, 0, 3, 0, 4, 0}));
        add("DefineButtonSound", kDefineButtonSound, w.data());
    }
    {
        BitWriter w;
        w.u16(60);
        w.u16(2);
        w.u16(16);
        w.u16(8);
        w.u8(0x03);
        w.u8(4);
        add("DefineVideoStream", kDefineVideoStream, w.data());
    }
    add("DefineBinaryData", kDefineBinaryData, {70, 0, 0, 0, 0, 0, 'd', 'a', 't', 'a'});
    {
        BitWriter w;
        w.u16(1);
        Rect grid{40, 360, 40, 360};
        writeRect(w, grid);
        add("DefineScalingGrid", kDefineScalingGrid, w.data());
    }
    {
        BitWriter w;
        w.u16(33);
        w.u8(0x50);  // FlashType, subpixel grid fit (2)
        w.f32(0.5f);
        w.f32(-1.0f);
        w.u8(0);
        add("CSMTextSettings", 74, w.data());
    }
    add("ExportAssets", kExportAssets, assetList({{1, "square"}, {40, "button"}}));
    add("ImportAssets", kImportAssets, importAssets("lib.swf", {{80, "shared"}}));
    {
        BitWriter w;
        w.string("lib2.swf");
        w.u8(1);
        w.u8(0);
        w.bytes(assetList({{81, "other"}}));
        add("ImportAssets2", 71, w.data());
    }
    add("Protect", kProtect, {0, 0, '$', '1', '$', 0});
    add("EnableDebugger2", 64, {0, 0, 'h', 0});
    add("ScriptLimits", 65, {0x00, 0x01, 0x0F, 0x00});
    {
        BitWriter w;
        w.encodedU32(1);
        w.encodedU32(0);
        w.string("Scene 1");
        w.encodedU32(1);
        w.encodedU32(0);
        w.string("start");
        add("DefineSceneAndFrameLabelData", 86, w.data());
    }
    {
        BitWriter w;
        w.u32(1);
        w.string("frame1");
        w.bytes({0x10, 0x00, 0x2E, 0x00});
        add("DoABC", kDoABC, w.data());
    }
    add("SymbolClass", kSymbolClass, assetList({{0, "Main"}, {1, "Square"}}));
    {
        BitWriter w;
        w.u32(3);
        w.u32(1);
        w.u8(10);
        w.u8(2);
        w.u32(1234);
        w.u32(0);
        w.u32(0x5F5E1000);
        w.u32(0x12);
        add("ProductInfo", 41, w.data());
    }

    // Control tags.
    Place p3;
    p3.version = 3;
    p3.depth = 1;
    p3.characterId = 1;
    p3.hasMatrix = true;
    p3.matrix.rotateSkew0 = 0.5;
    p3.matrix.rotateSkew1 = -0.5;
    p3.matrix.translateX = 100;
    p3.hasColorTransform = true;
    p3.colorTransform.hasMult = true;
    p3.colorTransform.mult[3] = 128;
    p3.name = "clip";
    p3.blendMode = 2;
    p3.cacheAsBitmap = 1;
    p3.filterList = FilterList()
                        .dropShadow({0, 0, 0, 128}, 4, 4, 0.785, 5, 1, false, false, 1)
                        .glow({255, 255, 0, 255}, 6, 6, 2, true, false, 2)
                        .bevel({0, 0, 0, 255}, {255, 255, 255, 255}, 3, 3, 0.5, 2, 1, true, 1)
                        .gradientGlow({{0, {}}, {255, {255, 0, 0, 255}}}, 8, 8, 1, 1)
                        .convolution(3, 3, 9, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, true, false)
                        .colorMatrix(std::vector<float>(20, 0.25f))
                        .bytes();
    Place p2;
    p2.depth = 2;
    p2.characterId = 5;
    p2.hasMatrix = true;
    p2.ratio = 32768;
    p2.clipDepth = 3;
    p2.clipActions = {{1u << 0, 0, {0x07, 0x00}}, {1u << 17, 32, {0x06, 0x00}}};
    Place p1;
    p1.version = 1;
    p1.characterId = 2;
    p1.depth = 4;
    add("PlaceObject", kPlaceObject, placeObject(p1));
    add("PlaceObject2", kPlaceObject2, placeObject(p2));
    add("PlaceObject3", kPlaceObject3, placeObject(p3));
    add("FrameLabel", kFrameLabel, frameLabel("start", true));
    add("DoAction", kDoAction, {0x07, 0x00});
    add("DoInitAction", kDoInitAction, {90, 0, 0x07, 0x00});
    add("StartSound", kStartSound, startSound(50, loop));
    add("StartSound2", kStartSound2, startSound2("Chime", {}));
    add("SoundStreamHead", kSoundStreamHead, soundStreamHead(3, 2, true, true, 1470));
    add("SoundStreamHead2", kSoundStreamHead2, soundStreamHead(2, 3, true, true, 1152, -10));
    add("SoundStreamBlock", kSoundStreamBlock, {0x80, 0x04, 0xFF, 0xFB});
    add("VideoFrame", kVideoFrame, {60, 0, 0, 0, 1, 2, 3});
    add("SetTabIndex", 66, {1, 0, 5, 0});
    add("RemoveObject", kRemoveObject, removeObject(2, 4));
    add("RemoveObject2", kRemoveObject2, removeObject2(1));
    return t;
}

Bytes sampleMovie(Compression c, int swfVersion) {
    MovieBuilder b;
    b.version(swfVersion).compression(c);
    Bytes spriteTags;
    Place inner;
    inner.depth = 1;
    inner.characterId = 1;
    appendTag(spriteTags, kPlaceObject2, placeObject(inner));
    appendTag(spriteTags, kShowFrame, {});
    appendTag(spriteTags, kRemoveObject2, removeObject2(1));
    appendTag(spriteTags, kShowFrame, {});
    auto tags = sampleTags();
    std::size_t frameBreak = tags.size() / 3;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        b.tag(tags[i].code, tags[i].body);
        if (i == frameBreak) b.showFrame();
        if (i == 2 * frameBreak) {
            b.tag(kDefineSprite, defineSprite(90, 2, spriteTags));
            b.showFrame();
        }
    }
    b.showFrame();
    return b.build();
}

}  // namespace swf::testing
