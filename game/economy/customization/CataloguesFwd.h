#pragma once
// The catalogues' names, for headers that only hold a reference to one.
namespace Frostmere::Customization {

class SkinData;
class SledData;
template <typename Item>
class Catalogue;
using SkinsDatabase = Catalogue<SkinData>;
using SledsDatabase = Catalogue<SledData>;

} // namespace Frostmere::Customization
