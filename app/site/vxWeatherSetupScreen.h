#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxWeatherSetup.h"

class vxSiteHost;
class vxWeatherSetupGui;

// The weather set-up screen's handlers: ten value wheels for the user's conditions and a list
// of named set-ups (system and the user's) that can be picked, saved and deleted. The screen
// script builds the elements and calls the handlers, registered as script functions.
class vxWeatherSetupScreen {
public:
    // The user's weather as the options hold it, and the chosen set-up's name.
    class settings {
    public:
        virtual ~settings() = default;
        virtual vxWeatherConditions getWeather() = 0;
        virtual void setWeather(const vxWeatherConditions& conditions) = 0;
        virtual std::string getCurrentSetup() = 0;
        virtual void setCurrentSetup(const std::string& name) = 0;
    };

    vxWeatherSetupScreen(vxWeatherSetupGui* gui, settings* options, vxSiteHost* host);
    ~vxWeatherSetupScreen();

    vxWeatherConditions getWeatherFromWheels();
    void setWheelsFromWeather(const vxWeatherConditions& conditions);

    void init();
    void setupSelected();
    void wheelChanged();
    void saveSetup();
    void saveSetupConfirmed();
    void deleteSetup();
    void deleteSetupConfirmed();
    void finished();

    const std::vector<std::unique_ptr<vxWeatherSetup>>& getSetups() const { return setups; }

private:
    vxWeatherSetup* _selectedSetup(int* row = nullptr);

    vxWeatherSetupGui* gui;
    settings* options;
    vxSiteHost* host;
    // The entries the list rows point to; they live until the list is rebuilt.
    std::vector<std::unique_ptr<vxWeatherSetup>> setups;
};
