#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// The command line of display mode: "multi_window", the window id, the launch map's JSON text.
struct DisplayArguments
{
    // The terminal hands its server base address to the display window in this environment
    // variable; the window finds the carousel pictures under it and reads no settings itself.
    static constexpr const char *imageBaseVariable = "BRIMTEL_DISPLAY_IMAGE_BASE";

    // False when fewer than two arguments follow "multi_window": the window can only say so.
    bool valid = false;
    QString windowId;
    nlohmann::ordered_json launchMap = nlohmann::ordered_json::object();

    // Whether the program was started as a display window (args without the program itself).
    static bool requested(const QStringList &args);
    // Reads the arguments after the first "multi_window". An empty argument text gives an empty
    // launch map; a text that is not a JSON object throws AppError.
    static DisplayArguments parse(const QStringList &args);
};
