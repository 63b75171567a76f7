#pragma once
// Thrown into a flow whose token was cancelled. Awaiting code catches it apart from real failures,
// and a flow that ends with it counts as cancelled, never as an error.
#include <stdexcept>

namespace Engine {

class OperationCancelledException : public std::runtime_error {
public:
    OperationCancelledException() : std::runtime_error("the operation was cancelled") {}
};

} // namespace Engine
