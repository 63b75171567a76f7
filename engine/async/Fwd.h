#pragma once
// Forward declarations of the async module.
namespace Engine {
template <typename T>
class Task;
template <typename T>
class TaskCompletionSource;
class TaskScheduler;
class CancellationToken;
class CancellationSource;
class FlowSlot;
class OperationCancelledException;
} // namespace Engine
