#pragma once
// The screens' facade over the host services.
struct mHelper {
    static void showFullScreenAd();  // level selection set-up
    static void MoreApps();          // title screen, More button
    static void shareImage();        // settings panel, after the picture is saved
};
