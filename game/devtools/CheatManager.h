#pragma once
// The hidden developer panel: a full-screen overlay over the game, drawn with Dear ImGui on a
// virtual canvas 490 units wide. It lists the registered pages and shows one at a time; while
// it is shown the game's input is off, and it comes back one frame after the finger that closed
// the panel is lifted. One panel lives for the whole process, across game scenes.
#include "engine/core/Math.h"
#include "game/devtools/ICheatCategory.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ImFont;

namespace Frostmere::Runtime::Cheats {

class IPanelInput;

class CheatManager {
public:
    static constexpr float REF_WIDTH = 480;
    static constexpr float HEADER_H = 70;
    static constexpr float PADDING = 5;
    static constexpr float H_MARGIN = 5;
    static constexpr float SCROLLBAR_W = 14;
    static constexpr float DragScrollThreshold = 8;
    static constexpr float ScrollWheelSpeed = 25;
    static constexpr float VirtualWidth = REF_WIDTH + 2 * H_MARGIN;

    struct Colour {
        float r, g, b, a;
    };
    static constexpr Colour ColOverlay{0, 0, 0, 0.65f};
    static constexpr Colour ColPanel{0.2f, 0.2f, 0.2f, 0.98f};
    static constexpr Colour ColHeader{0.13f, 0.13f, 0.13f, 1};
    static constexpr Colour ColAccentLine{0.22f, 0.44f, 0.72f, 1};
    static constexpr Colour ColBtnTop{0.32f, 0.32f, 0.32f, 1};
    static constexpr Colour ColBtnBot{0.24f, 0.24f, 0.24f, 1};
    static constexpr Colour ColBtnHovTop{0.4f, 0.4f, 0.4f, 1};
    static constexpr Colour ColBtnHovBot{0.32f, 0.32f, 0.32f, 1};
    static constexpr Colour ColBtnActive{0.16f, 0.16f, 0.16f, 1};
    static constexpr Colour ColCloseNorm{0.55f, 0.1f, 0.1f, 1};
    static constexpr Colour ColCloseHov{0.76f, 0.15f, 0.13f, 1};
    static constexpr Colour ColClosePressed{0.38f, 0.07f, 0.07f, 1};
    static constexpr Colour ColCard{0.25f, 0.25f, 0.25f, 1};
    static constexpr Colour ColDivider{0.35f, 0.35f, 0.35f, 0.9f};
    static constexpr Colour ColSectionBar{0.22f, 0.42f, 0.7f, 1};

    explicit CheatManager(IPanelInput& input);
    CheatManager(const CheatManager&) = delete;
    CheatManager& operator=(const CheatManager&) = delete;

    // Pages by name; the first page of a name stays.
    void RegisterCategory(ICheatCategory& page);
    void UnregisterCategory(ICheatCategory& page);
    void SelectCategory(ICheatCategory* page);
    void SelectCategory(std::string_view name);
    ICheatCategory* CurrentCategory() const { return _currentCategory; }
    std::vector<ICheatCategory*> Categories() const;

    void Show();
    void Hide();
    void Toggle();
    bool IsActive() const { return _isActive; }

    // Every frame: drag scrolling while shown, and giving the input back after a hide.
    void Update();
    // In the GUI pass (the panel's ImGui overlay).
    void DrawGUI();

    Engine::Vector2 ScrollPosition() const { return _scrollPosition; }
    bool IsDragScrolling() const { return _isDragScrolling; }
    bool SuppressesNextClick() const { return _suppressNextClick; }
    float Scale() const;

    // Fonts of the panel, set once the GUI has them: label, section header, title, button sizes.
    struct Fonts {
        ImFont* content = nullptr;  // 20
        ImFont* section = nullptr;  // 16
        ImFont* title = nullptr;    // 22
        ImFont* large = nullptr;    // 24
        float loadedScale = 1;      // the scale they were rasterised at
    };
    void SetFonts(Fonts fonts) { _fonts = fonts; }
    const Fonts& GetFonts() const { return _fonts; }

    // The widget kit for pages, in panel units; only valid inside DrawCategory.
    static void SectionHeader(std::string_view text);
    static void Space(float px = 12);
    static void CardBegin();
    static void CardEnd();
    static bool Button(std::string_view label, float height = 60);
    static bool Button(std::string_view label, float height, Colour tint);
    static std::pair<bool, bool> ButtonPair(std::string_view left, std::string_view right, float height = 60);
    // The same with each button enabled on its own, the left one tinted.
    static std::pair<bool, bool> ButtonPair(std::string_view left, std::string_view right, float height, bool leftEnabled,
                                            bool rightEnabled, Colour leftTint);
    static int Toolbar(int selected, const std::vector<std::string>& labels, float height = 56);
    static void Separator();
    static bool Toggle(bool value, std::string_view label);
    static float Slider(float value, float min, float max);
    static std::string TextField(const std::string& value);
    static void Label(std::string_view text);
    // The GUI's enabled flag as pages see it (disabled widgets draw dimmed and do not click).
    static bool Enabled();
    static void SetEnabled(bool enabled);

private:
    void ProcessDragInput();
    void ReenableInputWhenTapEnds();
    void DrawCategoryList(float contentHeight);
    void DrawCategoryContent(float contentHeight);

    IPanelInput& _input;
    bool _isActive = false;
    std::vector<std::pair<std::string, ICheatCategory*>> _categories;
    ICheatCategory* _currentCategory = nullptr;
    Engine::Vector2 _scrollPosition{0, 0};
    bool _reenablePending = false;
    int _reenableFramesWaited = 0;
    Engine::Vector2 _dragAnchorVirtPos{0, 0};
    float _dragAnchorScrollY = 0;
    bool _isDragScrolling = false;
    bool _touchOnScrollbar = false;
    bool _suppressNextClick = false;
    bool _wasDown = false;
    float _scrollMax = 0;
    Fonts _fonts;
};

} // namespace Frostmere::Runtime::Cheats
