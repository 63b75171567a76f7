/*
 * Checks the path from markup to drawn text: Parse splits a string into styled runs, layout places
 * them as quads inside the RectTransform, and the mesh groups its parts by texture. Parsing is
 * tested without a runtime. The other tests build Text through UiBuilder and call ui.Refresh()
 * after a change, before they read LastLayout() or AppliedFontSize(). Glyph sizes come from a real
 * font, so the layout checks use bounds and comparisons rather than exact sizes.
 */
#include "UiFixture.h"

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// Builds one expected run. The braces follow the order RichTextRun takes, which differs from the
// parameter order here. A spriteIndex of -1 means no index was given, as in text runs and sprites
// chosen by name.
RichTextRun Styled(std::string text, std::optional<Color> color, bool bold, float size, std::string sprite = {},
                   int spriteIndex = -1) {
    return {std::move(text), std::move(sprite), spriteIndex, color, bold, size};
}

} // namespace

TEST(RichText, NestedTagsGiveStyledRunsAndMalformedTagsStayText) {
    const Color red(1, 0, 0, 1);
    const Color halfBlue(0, 0, 1, 0x80 / 255.0f);
    struct Case {
        const char* markup;
        std::vector<RichTextRun> runs;
    };
    // A closing tag ends the style of its own kind even where tags overlap: in the third case
    // </size> ends the 32 while the colour goes on, so z is half blue at the base size of 20. The
    // 50% of 20 gives 10. Sprite runs have empty text and carry a name or an index. Rejected
    // markup joins the text around it in a single run.
    const Case cases[] = {
        {"plain", {Styled("plain", std::nullopt, false, 20)}},
        {"a<b>b<color=#ff0000>c<size=50%>d</size>e</color></b>f",
         {Styled("a", std::nullopt, false, 20), Styled("b", std::nullopt, true, 20), Styled("c", red, true, 20),
          Styled("d", red, true, 10), Styled("e", red, true, 20), Styled("f", std::nullopt, false, 20)}},
        {"<size=32>x<color=#0000FF80>y</size>z</color>",
         {Styled("x", std::nullopt, false, 32), Styled("y", halfBlue, false, 32), Styled("z", halfBlue, false, 20)}},
        {"x <sprite name=coin> 5",
         {Styled("x ", std::nullopt, false, 20), Styled("", std::nullopt, false, 20, "coin"),
          Styled(" 5", std::nullopt, false, 20)}},
        {"<sprite name=\"gem\">", {Styled("", std::nullopt, false, 20, "gem")}},
        {"UPGRADE\n<sprite=0>250",
         {Styled("UPGRADE\n", std::nullopt, false, 20), Styled("", std::nullopt, false, 20, "", 0),
          Styled("250", std::nullopt, false, 20)}},
        {"<sprite=ticket>", {Styled("", std::nullopt, false, 20, "ticket")}},
        {"<sprite=-1><sprite=>", {Styled("<sprite=-1><sprite=>", std::nullopt, false, 20)}},
        // Malformed: unknown tag, bad colour, a stray closing tag, an unclosed bracket, an empty size.
        {"<oops>a", {Styled("<oops>a", std::nullopt, false, 20)}},
        {"<color=#12345>a</color>", {Styled("<color=#12345>a</color>", std::nullopt, false, 20)}},
        {"a</b>b", {Styled("a</b>b", std::nullopt, false, 20)}},
        {"1 < 2 <b>x", {Styled("1 < 2 ", std::nullopt, false, 20), Styled("x", std::nullopt, true, 20)}},
        {"<size=>a<size=abc%>", {Styled("<size=>a<size=abc%>", std::nullopt, false, 20)}},
        {"<b x>y", {Styled("<b x>y", std::nullopt, false, 20)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        // The base style is size 20 and not bold, which is what text outside the tags must come
        // back with.
        EXPECT_EQ(RichText::Parse(c.markup, 20, false), c.runs);
    }
    EXPECT_EQ(RichText::StripTags("<b>Hi</b> <color=#00ff00>there</color><oops>"), "Hi there<oops>");
}

TEST_F(UiFixture, TextWrapsTruncatesAndBestFitFindsTheLargestSize) {
    ASSERT_NE(SharedFont(), nullptr);
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    Text& text = builder.CreateText(canvas, "Label", "one two three four five six seven eight", 30, Color(1, 1, 1, 1),
                                    TextAnchor::UpperLeft);
    auto* rect = text.GetGameObject().GetComponent<RectTransform>();
    rect->SetSizeDelta({200, 400});
    ui.Refresh();
    const auto& wrapped = text.LastLayout();
    EXPECT_GE(wrapped.lineCount, 3);
    // Quads may stick out of the box by up to 2 units on either side.
    for (const auto& q : wrapped.quads) {
        EXPECT_GE(q.rect.x, rect->LocalRect().x - 2);
        EXPECT_LE(q.rect.XMax(), rect->LocalRect().XMax() + 2);
    }

    text.SetTruncate(true);
    rect->SetSizeDelta({200, 80});
    ui.Refresh();
    EXPECT_LT(text.LastLayout().visibleLineCount, wrapped.lineCount);
    // With y up, rect.y is the bottom edge, so no quad that is kept may hang below the box by more
    // than 1 unit.
    for (const auto& q : text.LastLayout().quads) EXPECT_GE(q.rect.y, rect->LocalRect().y - 1);

    text.SetTruncate(false);
    text.SetText("Play");
    text.SetBestFit(true, 10, 200);
    rect->SetSizeDelta({300, 100});
    ui.Refresh();
    float best = text.AppliedFontSize();
    EXPECT_GT(best, 40);
    EXPECT_LT(best, 200);
    EXPECT_LE(text.LastLayout().size.y, 100.01f);
    // One size larger would not fit.
    text.SetBestFit(true, best + 1, best + 1);
    // Both limits are now best + 1, which leaves the search a single size. If that one does not
    // fit, the earlier result was the largest that does.
    ui.Refresh();
    EXPECT_FALSE(text.LastLayout().fits);
}

TEST_F(UiFixture, BestFitRasterisesOnlyTheSizeItDraws) {
    // Loads a font of its own, because the shared one keeps glyphs drawn by other tests and would
    // upset the count below.
    auto font = Font::LoadDefault(ApplicationPaths::Resolve().content);
    ASSERT_NE(font, nullptr);
    // Measuring gives the advance drawing gives, at sizes small and large, bold or not.
    for (int px : {9, 17, 32, 61})
        for (bool bold : {false, true})
            for (char32_t c : {U'W', U'i', U'7', U' '})
                EXPECT_EQ(font->GetAdvance(c, px, bold), font->GetGlyph(c, px, bold).advance) << px << ' ' << bold;
    // Taken after the loop, whose GetGlyph calls add glyphs themselves. None of its characters
    // occur in "84km/h", so the six drawn later are all new to this font.
    const std::size_t before = font->GlyphCount();

    UiBuilder builder(font, &Icons());
    Text& text = builder.CreateText(PlainCanvas(), "Readout", "84km/h", 30, Color(1, 1, 1, 1), TextAnchor::MiddleCenter);
    text.SetBestFit(true, 10, 200);
    text.GetGameObject().GetComponent<RectTransform>()->SetSizeDelta({300, 100});
    ui.Refresh();
    ASSERT_FALSE(text.LastLayout().quads.empty());
    // Six distinct characters at the one size drawn, whatever sizes the search tried.
    EXPECT_EQ(font->GlyphCount() - before, 6u);
}

TEST_F(UiFixture, InlineSpritesAndBoldUseTheirOwnTexturesAndWidths) {
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    Text& plain = builder.CreateText(canvas, "Plain", "Coins 120", 40);
    Text& rich = builder.CreateText(canvas, "Rich", "<b>Coins</b> <sprite name=coin> 120<sprite=0><sprite=5>", 40);
    // The set holds one sprite, so <sprite=0> is the gem and <sprite=5> lies past the end.
    rich.SetSpriteSet({Icons().Find("gem")});
    // Both labels get the same box, so the difference in width comes from their content.
    for (Text* t : {&plain, &rich}) t->GetGameObject().GetComponent<RectTransform>()->SetSizeDelta({800, 100});
    ui.Refresh();
    EXPECT_GT(rich.LastLayout().size.x, plain.LastLayout().size.x + 30);
    const UiMesh& mesh = rich.Mesh(1);
    bool sawSprite = false, sawGlyphs = false;
    // One mesh mixes textures, so the sprite atlas and the glyph atlas must each turn up in some
    // part.
    for (const auto& part : mesh.Parts()) {
        sawSprite = sawSprite || part.texture == &Icons().Texture();
        sawGlyphs = sawGlyphs || part.texture == SharedFont()->AtlasTexture();
    }
    EXPECT_TRUE(sawSprite);
    EXPECT_TRUE(sawGlyphs);
    // The coin, then the set's first sprite; an index past the set's end draws nothing.
    int sprites = 0;
    for (const auto& q : rich.LastLayout().quads) sprites += q.sprite ? 1 : 0;
    EXPECT_EQ(sprites, 2);
}
