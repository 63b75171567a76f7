#pragma once
// Children left to right.
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace Engine {

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

} // namespace Engine
