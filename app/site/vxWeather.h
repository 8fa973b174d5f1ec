#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxWeatherConditions.h"
#include "app/site/vxWeather_windArea.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"

class vxSiteHost;
class vxWindSound;
class vxWeather_thermal;

// The application's weather: the user's and the flying site's conditions stepped once per
// fixed step, their summed wind kept as a cached wind vector, speed and turbulence term, the
// site's local wind areas, the thermals, the looping wind sound, and weather message 93 that a
// session host sends to the other pilots.
class vxWeather : public simUpdateObject {
public:
    static constexpr int messageId = 93;
    static constexpr size_t messageSize = 664;

    explicit vxWeather(vxSiteHost* host = nullptr, bool registerObject = true);
    ~vxWeather() override;
    std::string getTypeName() const override { return "vxWeather"; }
    void update() override;

    // Both take the settings of the record (limited to their ranges) and restart its state.
    void setUserConditions(const vxWeatherConditions& conditions);
    void setFlyingSiteConditions(const vxWeatherConditions& conditions);

    // Queries for a point; the origin stands for no particular place and answers the cached
    // values without wind areas or thermals.
    simVector3 getWindAt(const simVector3& p) const;
    float getWindDirection(const simVector3& p) const;
    float getWindSpeed(const simVector3& p) const;
    float getTurbulence(const simVector3& p) const;

    void clearThermals();
    void clearWindAreas();
    // The weather owns the area from now on.
    void addWindArea(std::unique_ptr<vxWeather_windArea> area);

    // Message 93: the id, the two source flags, padding, then both records.
    std::vector<uint8_t> buildMessage() const;
    // Applies a received message 93. A message of the wrong size or id, or one whose records
    // carry values that are not finite, negative or out of range, is refused (logged) and
    // changes nothing.
    bool applyMessage(const uint8_t* bytes, size_t size);

    // The thermal markers' lines, for the overlay pass: every thermal's 204 segments (helix and
    // ground arms) as point pairs, with its colour (ARGB); empty unless thermals are shown.
    struct thermalMarker {
        simVector3 position;
        uint32_t colour = 0;
        std::vector<simVector3> lines;
    };
    std::vector<thermalMarker> getThermalMarkers() const;
    // Draws the thermal markers (option default_showThermals) in the overlay pass: each
    // thermal's helix and ground arms with arrow heads, and the circle of its reach.
    void renderThermals() const;

    bool isPausedOrHeld() const;
    // Called by a thermal whose life is over: queued for deletion (deleted at once when there
    // is no application to run the queue).
    void expireThermal(vxWeather_thermal* thermal);

    vxWeatherConditions siteConditions, userConditions;
    simVector3 cachedWind = simVector3(0, 0, 1);
    float cachedSpeed = 0;
    float cachedTurbulenceTerm = 0;
    std::vector<vxWeather_thermal*> thermals;  // owned
    std::vector<std::unique_ptr<vxWeather_windArea>> windAreas;
    simStopwatch messageTimer;

private:
    void _recomputeCache();
    void _spawnThermal();
    void _updateWindSound();
    const vxWeather_windArea* _lastArea(const simVector3& p) const;

    vxSiteHost* host;
    std::unique_ptr<vxWindSound> windSound;
    std::vector<vxWeather_thermal*> expired;
};
