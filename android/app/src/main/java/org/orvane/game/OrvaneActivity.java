package org.orvane.game;

import android.os.Bundle;

import com.hostra.player.HostraPlayerActivityBySDK;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's activity, which loads the game's native library "main" (whose
 * JNI_OnLoad registers org.orvane.engine.NativeBridge) and runs its SDL_main on SDL's thread.
 * The game's content is read from files: the APK's assets are copied out once per version.
 */
public class OrvaneActivity extends SDLActivity {
    @Override
    protected void onCreate(Bundle savedInstanceState) {
        HostraPlayerActivityBySDK.currentActivity = this;  // the host bridge's running activity
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        if (HostraPlayerActivityBySDK.currentActivity == this) HostraPlayerActivityBySDK.currentActivity = null;
        super.onDestroy();
    }

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "main"};
    }

    @Override
    protected String[] getArguments() {
        try {
            String resources = AssetFiles.extract(this, "Resources").getPath();
            return new String[] {"--assets", resources, "--data-dir", getFilesDir().getPath()};
        } catch (java.io.IOException e) {
            throw new IllegalStateException("the game's content could not be unpacked", e);
        }
    }
}
