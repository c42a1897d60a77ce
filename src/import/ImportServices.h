#pragma once

struct AppServices;

namespace ImportServices {
// Fills the application's import and companion-import services.
void install(AppServices& services);
}  // namespace ImportServices
