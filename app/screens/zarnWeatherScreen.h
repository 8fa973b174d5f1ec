#pragma once

// The weather set-up screen in the running program: its handlers (app/site) work on the real
// GUI's wheels and list, the options' weather record and current set-up name, and the
// application's weather. Registered with the other screen handlers.
namespace zarnWeatherScreen {

void registerFunctions();

}  // namespace zarnWeatherScreen
