/*
 * Runs the panel in two steps per frame: Update follows the pointer for drag scrolling and hands
 * input back to the game, and DrawGUI draws the window and acts on its buttons. DrawGUI first
 * fills the file-level state (scale, widget counter, enabled flag, fonts), which the static
 * widgets read when a page's DrawCategory calls them. Layout is in virtual units and multiplied by
 * the scale for ImGui. The scroll position is shared by both steps: dragging moves it in Update,
 * while the wheel and the limit at the end are applied during drawing.
 */
#include "game/devtools/CheatManager.h"

#include "game/devtools/PanelInput.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace Frostmere::Runtime::Cheats {
namespace {

// The widget kit is called from pages without the panel at hand: these hold the pass's state.
float g_scale = 1;
// Read by each kit widget at the moment it is drawn, so a change affects only the widgets that
// come after it. DrawGUI turns it on again at the start of a pass.
bool g_enabled = true;
// Gives widgets distinct ImGui IDs although they share names such as "##b". The ID follows from
// drawing order, so a page that adds or drops a widget shifts the IDs of all kit widgets after it.
int g_widgetId = 0;
const CheatManager::Fonts* g_fonts = nullptr;

ImU32 ToU32(CheatManager::Colour c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

CheatManager::Colour Tinted(CheatManager::Colour c, CheatManager::Colour tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// Panel units to pixels: on a screen 980 pixels wide the scale is 2 and U(60) is 120.
float U(float units) { return units * g_scale; }

// Rasterised fonts follow the scale they were built at; the rest is made up by the font scale.
void PushFont(ImFont* font) {
    // Fonts built at scale 2 and shown at scale 3 get a font scale of 1.5; the lower bound avoids
    // a division by zero. That scale belongs to the current ImGui window, so PopFont has to run in
    // the same window as its PushFont.
    ImGui::PushFont(font ? font : ImGui::GetFont());
    if (g_fonts && font) ImGui::SetWindowFontScale(g_scale / std::max(g_fonts->loadedScale, 0.01f));
}
void PopFont() {
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
}

struct Gradient {
    CheatManager::Colour top, bottom;
};
// padLeft is in panel units and is kept free on both sides when text wraps, even for centred
// labels. The tint multiplies the fill colours only, so white leaves them as they are.
struct ButtonLook {
    Gradient normal, hover, active;
    bool alignLeft = false;
    float padLeft = 14;
    CheatManager::Colour tint{1, 1, 1, 1};
};

ButtonLook StandardLook() {
    using C = CheatManager;
    return {{C::ColBtnTop, C::ColBtnBot}, {C::ColBtnHovTop, C::ColBtnHovBot}, {C::ColBtnActive, C::ColBtnBot}};
}

// A button drawn as a vertical gradient with bold white text; true when clicked.
bool GradientButton(std::string_view label, ImVec2 size, const ButtonLook& look) {
    ImGui::PushID(++g_widgetId);
    if (!g_enabled) ImGui::BeginDisabled();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The invisible button does only the hit test and takes up the space; the visible part is
    // painted over its rectangle. Hover and held state must be read before another item is added,
    // because they refer to the last one.
    const bool clicked = ImGui::InvisibleButton("##b", size);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    const Gradient& g = held ? look.active : hovered ? look.hover : look.normal;
    // Colours handed straight to the draw list do not get ImGui's dimming for disabled items, so
    // it is done by hand.
    float alpha = g_enabled ? 1.0f : 0.5f;
    auto colour = [&](CheatManager::Colour c) {
        c = Tinted(c, look.tint);
        c.a *= alpha;
        return ToU32(c);
    };
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + size.x, at.y + size.y);
    draw->AddRectFilledMultiColor(at, end, colour(g.top), colour(g.top), colour(g.bottom), colour(g.bottom));
    const std::string text(label);
    // Measured with the same wrap width that AddText gets below; if the two differed, a wrapped
    // label would be off centre.
    const ImVec2 textSize = ImGui::CalcTextSize(text.c_str(), nullptr, false, size.x - U(2 * look.padLeft));
    const float x = look.alignLeft ? at.x + U(look.padLeft) : at.x + (size.x - textSize.x) * 0.5f;
    const float y = at.y + (size.y - textSize.y) * 0.5f;
    const CheatManager::Colour ink = held ? CheatManager::Colour{0.8f, 0.8f, 0.8f, 1} : CheatManager::Colour{1, 1, 1, 1};
    // A null font and size 0 mean the current font at its current size, so the PushFont in effect
    // decides both.
    draw->AddText(nullptr, 0, ImVec2(x, y), ToU32({ink.r, ink.g, ink.b, ink.a * alpha}), text.c_str(), nullptr,
                  size.x - U(2 * look.padLeft));
    if (!g_enabled) ImGui::EndDisabled();
    ImGui::PopID();
    return clicked && g_enabled;
}

void FullWidthBox(float height, CheatManager::Colour colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + width, at.y + U(height)), ToU32(colour));
    // Painting on the draw list does not move the cursor; the dummy item reserves the height.
    ImGui::Dummy(ImVec2(width, U(height)));
}

std::string Upper(std::string text) {
    // The cast matters because toupper does not accept negative char values, which bytes outside
    // ASCII may have.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

CheatManager::CheatManager(IPanelInput& input) : _input(input) {}

// Stores the page's address under a copy of its name, so the page must outlive its registration.
// The list shows pages in the order they were registered.
void CheatManager::RegisterCategory(ICheatCategory& page) {
    const std::string& name = page.Name();
    for (const auto& [key, existing] : _categories)
        if (key == name) return;
    _categories.emplace_back(name, &page);
}

// Finds the entry by name, so the page must still report the name it was registered under. The
// current page is cleared first, or the next pass would draw a page that is no longer registered.
void CheatManager::UnregisterCategory(ICheatCategory& page) {
    const std::string name = page.Name();
    auto it = std::find_if(_categories.begin(), _categories.end(), [&](const auto& e) { return e.first == name; });
    if (it == _categories.end()) return;
    if (_currentCategory == it->second) _currentCategory = nullptr;
    _categories.erase(it);
}

void CheatManager::SelectCategory(ICheatCategory* page) { _currentCategory = page; }

// An unknown name leaves no page selected, and the panel then shows the list.
void CheatManager::SelectCategory(std::string_view name) {
    _currentCategory = nullptr;
    for (const auto& [key, page] : _categories)
        if (key == name) _currentCategory = page;
}

std::vector<ICheatCategory*> CheatManager::Categories() const {
    std::vector<ICheatCategory*> pages;
    for (const auto& [key, page] : _categories) pages.push_back(page);
    return pages;
}

void CheatManager::Show() {
    _isActive = true;
    // Showing the panel again before input was returned cancels the pending return. The game is
    // then still blocked and is not blocked a second time.
    _reenablePending = false;
    if (!_input.IsGameBlocked()) _input.BlockGame();
}

void CheatManager::Hide() {
    _currentCategory = nullptr;
    _isActive = false;
    _scrollPosition = {0, 0};
    // Input is not returned here, or the tap that closed the panel could reach the game.
    // ReenableInputWhenTapEnds does it from Update.
    _reenablePending = true;
    _reenableFramesWaited = 0;
}

void CheatManager::Toggle() {
    if (_isActive) Hide();
    else Show();
}

// Depends on the width alone: 980 pixels / 490 units = 2. A width of zero gives 1, which keeps the
// divisions by the scale valid.
float CheatManager::Scale() const {
    const Engine::Vector2 screen = _input.ScreenSize();
    return screen.x > 0 ? screen.x / VirtualWidth : 1.0f;
}

void CheatManager::Update() {
    if (_isActive) ProcessDragInput();
    else _wasDown = _input.Pointer().down;
    ReenableInputWhenTapEnds();
}

// If Hide runs while frame 10 is drawn, the Update of frame 11 only counts and that of frame 12
// returns the input, provided the pointer is up. If it stays down until frame 20, the first Update
// that sees it up does so.
void CheatManager::ReenableInputWhenTapEnds() {
    if (!_reenablePending) return;
    // One frame first, then as long as the finger that closed the panel stays down.
    if (_reenableFramesWaited++ == 0) return;
    if (_input.Pointer().down) return;
    _reenablePending = false;
    _input.UnblockGame();
}

// Press, move and release are found by comparing the pointer with its state in the previous
// Update. Positions are divided by the scale, so the threshold feels the same at each screen size.
void CheatManager::ProcessDragInput() {
    const PointerState pointer = _input.Pointer();
    const bool began = pointer.down && !_wasDown;
    const bool moved = pointer.down && _wasDown;
    const bool ended = !pointer.down && _wasDown;
    _wasDown = pointer.down;
    const float s = Scale();
    const Engine::Vector2 at = pointer.position / s;
    if (began) {
        _isDragScrolling = false;
        // A new press drops a suppression left from an earlier drag whose release DrawGUI did not
        // see, so that this tap still counts.
        _suppressNextClick = false;
        _touchOnScrollbar = at.x >= VirtualWidth - H_MARGIN - SCROLLBAR_W - 4; // 467: the scrollbar strip
        if (_touchOnScrollbar) return;
        _dragAnchorVirtPos = at;
        _dragAnchorScrollY = _scrollPosition.y;
    } else if (moved && !_touchOnScrollbar) {
        const float delta = _dragAnchorVirtPos.y - at.y;
        if (!_isDragScrolling) {
            // Up to 8 units still counts as a tap. With the anchor at y 300 and scroll 40, a
            // finger at 292 does nothing, while one at 290 sets the scroll to 50.
            if (std::fabs(delta) <= DragScrollThreshold) return;
            _isDragScrolling = true;
        }
        // Only the top is limited here, as the content height is not known in Update;
        // EndScrollView limits the other end.
        _scrollPosition.y = std::max(_dragAnchorScrollY + delta, 0.0f);
    } else if (ended) {
        if (_isDragScrolling) _suppressNextClick = true;
        _isDragScrolling = false;
        _touchOnScrollbar = false;
    }
}

void CheatManager::DrawGUI() {
    if (!_isActive) return;
    ImGuiIO& io = ImGui::GetIO();
    const float s = Scale();
    g_scale = s;
    g_widgetId = 0;
    g_enabled = true;
    g_fonts = &_fonts;
    // A drag that just ended must not click what is under the finger.
    bool swallow = false;
    if (_suppressNextClick && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        swallow = true;
        _suppressNextClick = false;
    }
    const float screenH = io.DisplaySize.y;
    const Engine::Rect safe = _input.SafeArea();
    const Engine::Vector2 screen = _input.ScreenSize();
    const bool hasSafe = safe.width > 0 && safe.height > 0;
    const float safeY = hasSafe ? safe.y : 0;
    const float safeH = hasSafe ? safe.height : screen.y;
    // The safe area's y counts from the bottom edge. For a display 2000 pixels high at scale 2,
    // with safe y 40 and height 1860, top is (2000 - 1900) / 2 = 50 and the panel height 1000 - 50
    // - 20 = 930.
    const float top = std::max(0.0f, (screen.y - (safeH + safeY)) / s);
    const float panelH = screenH / s - top - safeY / s;

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("##CheatManager", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    // Disables the whole window for this one pass, so neither the header buttons nor the page's
    // widgets take the release. It must be matched by the EndDisabled before End.
    if (swallow) ImGui::BeginDisabled();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    auto box = [&](float x, float y, float w, float h, Colour c) {
        draw->AddRectFilled(ImVec2(x * s, y * s), ImVec2((x + w) * s, (y + h) * s), ToU32(c));
    };
    box(0, 0, VirtualWidth, screenH / s, ColOverlay);
    box(H_MARGIN, top, REF_WIDTH, panelH, ColPanel);
    box(H_MARGIN, top, REF_WIDTH, HEADER_H, ColHeader);
    box(H_MARGIN, top + HEADER_H, REF_WIDTH, 2, ColAccentLine);

    PushFont(_fonts.large);
    ButtonLook close{{ColCloseNorm, ColCloseNorm}, {ColCloseHov, ColCloseHov}, {ColClosePressed, ColClosePressed}};
    close.padLeft = 4;
    // 13 + 44 + 13 fills the 70 units of the header, and 436 + 44 ends 5 units before the panel's
    // right edge at 485.
    ImGui::SetCursorPos(ImVec2(436 * s, (top + 13) * s));
    bool closeClicked = GradientButton("\xE2\x9C\x95", ImVec2(44 * s, 44 * s), close); // ✕
    bool backClicked = false;
    if (_currentCategory) {
        ButtonLook back = StandardLook();
        back.padLeft = 4;
        ImGui::SetCursorPos(ImVec2(10 * s, (top + 13) * s));
        backClicked = GradientButton("\xE2\x86\x90", ImVec2(44 * s, 44 * s), back); // ←
    }
    PopFont();

    PushFont(_fonts.title);
    const std::string title = _currentCategory ? Upper(_currentCategory->Name()) : std::string("\xE2\x98\xA2  CHEATS");
    // The back button covers 10 to 54, so the title moves to 62 when a page is open.
    const float titleX = _currentCategory ? 62 : 10;
    const float titleH = ImGui::GetTextLineHeight();
    draw->AddText(ImVec2(titleX * s, top * s + (HEADER_H * s - titleH) * 0.5f), ToU32({1, 0.65f, 0.25f, 1}), title.c_str());
    PopFont();

    ImGui::SetCursorPos(ImVec2(10 * s, (top + 77) * s));
    const float contentH = std::max(panelH - 82, 1.0f);
    // Pages draw with the content fonts: label size 20, bold, white.
    PushFont(_fonts.content);
    if (_currentCategory) DrawCategoryContent(contentH);
    else DrawCategoryList(contentH);
    PopFont();
    if (swallow) ImGui::EndDisabled();
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);

    // Acted on once the window is finished, so the content drawn in this pass still matches the
    // header above it.
    if (closeClicked && !swallow) Hide();
    else if (backClicked && !swallow) {
        _currentCategory = nullptr;
        _scrollPosition = {0, 0};
    }
}

namespace {
// The scroll view of the content area: no horizontal bar, the vertical one always shown.
bool BeginScrollView(const char* id, float width, float height, Engine::Vector2& scroll, float& scrollMax) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, U(CheatManager::SCROLLBAR_W));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const bool open = ImGui::BeginChild(id, ImVec2(U(width), U(height)), false,
                                        ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // The caller's value, in pixels, drives the view in each pass. The wheel changes it after this
    // call and so shows up in a later pass; one notch at scale 2 moves it 50 pixels.
    ImGui::SetScrollY(scroll.y);
    if (ImGui::IsWindowHovered() && std::fabs(io.MouseWheel) > 0.001f)
        scroll.y = std::max(scroll.y - CheatManager::ScrollWheelSpeed * io.MouseWheel * U(1), 0.0f);
    scrollMax = ImGui::GetScrollMaxY();
    return open;
}
void EndScrollView(Engine::Vector2& scroll, float scrollMax) {
    // The view clamps the far end when it draws.
    scroll.y = std::min(scroll.y, std::max(scrollMax, ImGui::GetScrollMaxY()));
    // Must run even when BeginChild returned false, so callers call EndScrollView outside their
    // if. The two pops match the pushes in BeginScrollView.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}
} // namespace

void CheatManager::DrawCategoryList(float contentHeight) {
    // The position is stored in panel units, as drags are computed in them, but ImGui scrolls in
    // pixels: 50 becomes 100 at scale 2 and is divided again at the end.
    Engine::Vector2 scroll{_scrollPosition.x, _scrollPosition.y * g_scale};
    if (BeginScrollView("##list", 470, contentHeight, scroll, _scrollMax)) {
        ButtonLook look = StandardLook();
        look.alignLeft = true;
        look.padLeft = 20;
        const float width = ImGui::GetContentRegionAvail().x - U(8);
        for (ICheatCategory* page : Categories()) {
            if (GradientButton(page->Name(), ImVec2(width, U(70)), look)) {
                _currentCategory = page;
                // The new page then opens at its top instead of where the list was scrolled to.
                scroll = {0, 0};
            }
            ImGui::Dummy(ImVec2(0, U(8) - ImGui::GetStyle().ItemSpacing.y));
        }
    }
    EndScrollView(scroll, _scrollMax);
    _scrollPosition = {scroll.x, scroll.y / g_scale};
}

void CheatManager::DrawCategoryContent(float contentHeight) {
    Engine::Vector2 scroll{_scrollPosition.x, _scrollPosition.y * g_scale};
    ICheatCategory* page = _currentCategory;
    if (BeginScrollView("##page", 470, contentHeight, scroll, _scrollMax)) {
        ImGui::Dummy(ImVec2(0, U(12)));
        ImGui::PushTextWrapPos(ImGui::GetContentRegionAvail().x - U(8));
        // Sets the default width for ImGui items a page draws directly; Slider and TextField set
        // their own.
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - U(8));
        page->DrawCategory();
        ImGui::PopItemWidth();
        ImGui::PopTextWrapPos();
        // A page may leave the flag off; this keeps it from lasting beyond the page.
        SetEnabled(true);
    }
    EndScrollView(scroll, _scrollMax);
    _scrollPosition = {scroll.x, scroll.y / g_scale};
}

// Widget kit.

void CheatManager::SectionHeader(std::string_view text) {
    Space(4);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x - U(8);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + U(28)), ToU32(ColSectionBar));
    if (g_fonts) PushFont(g_fonts->section);
    const std::string label(text);
    const float h = ImGui::GetTextLineHeight();
    draw->AddText(ImVec2(at.x + U(10), at.y + (U(28) - h) * 0.5f), IM_COL32_WHITE, label.c_str());
    if (g_fonts) PopFont();
    ImGui::Dummy(ImVec2(width, U(28)));
    Space(4);
}

// ImGui adds its own item spacing after the dummy, so that much is taken off: 28 pixels with a
// spacing of 4 give a dummy of 24. Requests smaller than the spacing end at 0.
void CheatManager::Space(float px) { ImGui::Dummy(ImVec2(0, std::max(U(px) - ImGui::GetStyle().ItemSpacing.y, 0.0f))); }

namespace {
struct CardState {
    ImVec2 start;
};
std::vector<CardState> g_cards;
} // namespace

void CheatManager::CardBegin() {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The card's height is known only when it ends, so content goes to channel 1 and CardEnd
    // paints the background on channel 0, which merges underneath. End a card before beginning
    // another, as a draw list does not support nested splits.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    g_cards.push_back({ImGui::GetCursorScreenPos()});
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, U(4)));
    ImGui::Indent(U(8));
}

void CheatManager::CardEnd() {
    if (g_cards.empty()) return;
    ImGui::Unindent(U(8));
    ImGui::Dummy(ImVec2(0, U(2)));
    // Closing the group makes the whole content the last item, which is why GetItemRectMax below
    // yields the card's bottom edge.
    ImGui::EndGroup();
    const CardState card = g_cards.back();
    g_cards.pop_back();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->ChannelsSetCurrent(0);
    const float width = ImGui::GetContentRegionAvail().x - U(8);
    draw->AddRectFilled(card.start, ImVec2(card.start.x + width, ImGui::GetItemRectMax().y + U(2)), ToU32(ColCard));
    draw->ChannelsMerge();
}

bool CheatManager::Button(std::string_view label, float height) { return Button(label, height, {1, 1, 1, 1}); }

bool CheatManager::Button(std::string_view label, float height, Colour tint) {
    ButtonLook look = StandardLook();
    look.tint = tint;
    return GradientButton(label, ImVec2(ImGui::GetContentRegionAvail().x - U(8), U(height)), look);
}

std::pair<bool, bool> CheatManager::ButtonPair(std::string_view left, std::string_view right, float height) {
    // Keeps 8 units free at the right and 8 between the buttons: 456 units available give 220 for
    // each.
    const float width = (ImGui::GetContentRegionAvail().x - U(8) - U(8)) * 0.5f;
    const bool l = GradientButton(left, ImVec2(width, U(height)), StandardLook());
    ImGui::SameLine(0, U(8));
    const bool r = GradientButton(right, ImVec2(width, U(height)), StandardLook());
    return {l, r};
}

std::pair<bool, bool> CheatManager::ButtonPair(std::string_view left, std::string_view right, float height, bool leftEnabled,
                                               bool rightEnabled, Colour leftTint) {
    const bool was = g_enabled;
    const float width = (ImGui::GetContentRegionAvail().x - U(8) - U(8)) * 0.5f;
    ButtonLook tinted = StandardLook();
    tinted.tint = leftTint;
    // A button can only be narrowed by its own flag: if the page has already disabled its widgets,
    // both stay disabled. The page's flag is put back afterwards.
    g_enabled = was && leftEnabled;
    const bool l = GradientButton(left, ImVec2(width, U(height)), tinted);
    ImGui::SameLine(0, U(8));
    g_enabled = was && rightEnabled;
    const bool r = GradientButton(right, ImVec2(width, U(height)), StandardLook());
    g_enabled = was;
    return {l, r};
}

int CheatManager::Toolbar(int selected, const std::vector<std::string>& labels, float height) {
    // Also keeps the width below from being divided by zero.
    if (labels.empty()) return selected;
    const float n = static_cast<float>(labels.size());
    // Four tabs in 456 units: (456 - 8 - 24) / 4 = 106 each.
    const float width = (ImGui::GetContentRegionAvail().x - U(8) - U(8) * (n - 1)) / n;
    int result = selected;
    // Four tabs share the row: their labels take the smaller font so that each fits on one line.
    if (g_fonts) PushFont(g_fonts->section);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) ImGui::SameLine(0, U(8));
        ButtonLook look = StandardLook();
        // The selected tab reads as pressed.
        if (static_cast<int>(i) == selected) look.normal = look.hover = {ColSectionBar, ColAccentLine};
        look.padLeft = 4;
        // The highlight moves only when the caller passes the returned index back in a later pass.
        // Without a click, selected comes back unchanged, even if it matches no tab.
        if (GradientButton(labels[i], ImVec2(width, U(height)), look)) result = static_cast<int>(i);
    }
    if (g_fonts) PopFont();
    return result;
}

void CheatManager::Separator() {
    Space(14);
    FullWidthBox(2, ColDivider);
    Space(14);
}

bool CheatManager::Toggle(bool value, std::string_view label) {
    // The box is part of the text and changes with the value; the widget's ID comes from the
    // counter, so it stays the same.
    const std::string text = std::string(value ? "\xE2\x98\x91  " : "\xE2\x98\x90  ") + std::string(label); // ☑ ☐
    ButtonLook look = StandardLook();
    look.alignLeft = true;
    return GradientButton(text, ImVec2(ImGui::GetContentRegionAvail().x - U(8), U(52)), look) ? !value : value;
}

float CheatManager::Slider(float value, float min, float max) {
    ImGui::PushID(++g_widgetId);
    if (!g_enabled) ImGui::BeginDisabled();
    // The frame height is text plus padding on both sides, so the padding is what remains of 44
    // units: (88 - 40) / 2 = 24 pixels for a 40 pixel line at scale 2.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(U(8), (U(44) - ImGui::GetTextLineHeight()) * 0.5f));
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - U(8));
    ImGui::SliderFloat("##s", &value, min, max, "%.2f");
    ImGui::PopStyleVar();
    if (!g_enabled) ImGui::EndDisabled();
    ImGui::PopID();
    return value;
}

// Edits a local copy, so the caller must keep the result and pass it in again in the next pass. At
// most 255 bytes come back; a longer value is cut even if nobody types.
std::string CheatManager::TextField(const std::string& value) {
    ImGui::PushID(++g_widgetId);
    char buffer[256];
    std::strncpy(buffer, value.c_str(), sizeof buffer - 1);
    // strncpy writes no terminator when the value fills the buffer.
    buffer[sizeof buffer - 1] = 0;
    if (!g_enabled) ImGui::BeginDisabled();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(U(8), (U(52) - ImGui::GetTextLineHeight()) * 0.5f));
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - U(8));
    ImGui::InputText("##t", buffer, sizeof buffer);
    ImGui::PopStyleVar();
    if (!g_enabled) ImGui::EndDisabled();
    ImGui::PopID();
    return buffer;
}

void CheatManager::Label(std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, g_enabled ? ImVec4(1, 1, 1, 1) : ImVec4(1, 1, 1, 0.5f));
    // The explicit length is needed because a string_view need not end in a zero, and the fixed
    // format prints percent signs in the text as they are.
    ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
    ImGui::PopStyleColor();
}

bool CheatManager::Enabled() { return g_enabled; }
// Affects kit widgets only; ImGui items that a page draws directly do not look at this flag.
void CheatManager::SetEnabled(bool enabled) { g_enabled = enabled; }

} // namespace Frostmere::Runtime::Cheats
