#pragma once
namespace tarn {
// Registers the panels' own control classes (the profile bar) with the
// toolkit's control factory. Start-up calls it once.
void RegisterPanelControls();
}  // namespace tarn
