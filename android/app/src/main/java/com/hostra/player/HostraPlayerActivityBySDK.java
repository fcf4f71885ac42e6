package com.hostra.player;

import android.app.Activity;
import android.content.Context;
import android.os.Build;
import android.os.VibrationEffect;
import android.os.Vibrator;
import android.util.Log;

import org.orvane.engine.NativeBridge;

/**
 * The host bridge the game calls: it makes one instance with the constructor below and calls
 * CallSDKFunc, AddFirebaseEvent and StartVibrator on it; for the store page it starts a view
 * intent on {@link #currentActivity}. Replies go back with
 * {@code NativeBridge.sendMessage("SDKManager", "FormAndroid", "ShowRewardedAd_1")} and the like,
 * from any thread.
 *
 * Advertisement and analytics providers are the application's choice: set {@link #rewardedAds}
 * and {@link #analytics}. Without a rewarded-advertisement provider every advertisement is
 * answered as not watched; without an analytics sink events go to the system log.
 *
 * Every method here is called on the game's thread, and the game's frame waits for it: each
 * returns at once. A provider's {@code show} starts the advertisement and returns; its outcome
 * comes later, from any thread. A call that never returns freezes the game.
 */
public class HostraPlayerActivityBySDK {
    private static final String TAG = "OrvaneHost";

    /** The running activity (set by the game's activity). */
    public static volatile Activity currentActivity;

    /**
     * Shows a rewarded advertisement and reports once whether it was watched to the end; returns
     * without waiting for that (it is called on the game's thread).
     */
    public interface RewardedAds {
        void show(Activity activity, Outcome outcome);
    }

    public interface Outcome {
        void finished(boolean watched);
    }

    /** Records one analytics event. */
    public interface Analytics {
        void event(String name, String key, String value);
    }

    public static volatile RewardedAds rewardedAds;
    public static volatile Analytics analytics;

    public HostraPlayerActivityBySDK() {}

    public void CallSDKFunc(String funcName) {
        switch (funcName) {
            case "ShowRewarded":
                showRewarded();
                break;
            case "AppearBannerAd":
                reply("IsBannerShow_0");  // no banner is shown by this host
                break;
            default:
                Log.i(TAG, funcName + ": nothing to do without an advertisement provider");
        }
    }

    public String AddFirebaseEvent(String eventName, String eventKey, String eventValue) {
        Analytics sink = analytics;
        if (sink != null) sink.event(eventName, eventKey, eventValue);
        else Log.i(TAG, "event " + eventName + " " + eventKey + "=" + eventValue);
        return "";
    }

    /** Vibrates once with the pattern (off and on times in milliseconds); `index` names the effect. */
    public void StartVibrator(long[] pattern, int index) {
        Activity activity = currentActivity;
        if (activity == null) return;
        Vibrator vibrator = (Vibrator) activity.getSystemService(Context.VIBRATOR_SERVICE);
        if (vibrator == null || !vibrator.hasVibrator()) return;
        if (Build.VERSION.SDK_INT >= 26) vibrator.vibrate(VibrationEffect.createWaveform(pattern, -1));
        else vibrator.vibrate(pattern, -1);
    }

    private static void showRewarded() {
        RewardedAds ads = rewardedAds;
        Activity activity = currentActivity;
        if (ads == null || activity == null) {
            Log.i(TAG, "ShowRewarded: no advertisement provider; answered as not watched");
            reply("ShowRewardedAd_0");
            return;
        }
        ads.show(activity, watched -> reply("ShowRewardedAd_" + (watched ? "1" : "0")));
    }

    private static void reply(String text) {
        NativeBridge.sendMessage("SDKManager", "FormAndroid", text);
    }
}
