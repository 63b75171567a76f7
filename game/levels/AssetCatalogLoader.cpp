/*
 * Turns the asset loader's callbacks into AssetOperation objects that the caller can poll. Each
 * method creates an operation, hands the loader a callback that fills it, and returns it as
 * read-only.
 */
#include "game/levels/AssetCatalogLoader.h"

#include "engine/assets/AssetLoader.h"

namespace Frostmere::Runtime::Features::Levels {
namespace {

// The callback holds its own shared pointer, so the operation stays valid even if the caller drops
// it before the loader answers.
auto Completer(const std::shared_ptr<AssetOperation>& operation) {
    return [operation](bool succeeded, const std::string& error) {
        operation->done = true;
        operation->succeeded = succeeded;
        operation->error = error;
        operation->status = succeeded ? "Succeeded" : "Failed";
    };
}

} // namespace

std::shared_ptr<const AssetOperation> AssetCatalogLoader::Initialize() {
    auto operation = std::make_shared<AssetOperation>();
    _assets.Initialize(Completer(operation));
    return operation;
}

std::shared_ptr<const AssetOperation> AssetCatalogLoader::CheckForCatalogUpdates() {
    auto operation = std::make_shared<AssetOperation>();
    _assets.CheckForCatalogUpdates([operation](bool succeeded, const std::string& error, std::vector<std::string> catalogs) {
        // The list is stored before Completer sets done, so whoever sees done finds the catalogs
        // in place.
        operation->catalogs = std::move(catalogs);
        Completer(operation)(succeeded, error);
    });
    return operation;
}

std::shared_ptr<const AssetOperation> AssetCatalogLoader::UpdateCatalogs(const std::vector<std::string>& catalogs) {
    auto operation = std::make_shared<AssetOperation>();
    _assets.UpdateCatalogs(catalogs, Completer(operation));
    return operation;
}

} // namespace Frostmere::Runtime::Features::Levels
