#pragma once
// Children top to bottom.
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace Engine {

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

} // namespace Engine
