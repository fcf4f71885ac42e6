package com.hostra.player;

/** An activity of another class, with a startActivity of its own: the store call must use this one's. */
public class SecondActivity extends android.app.Activity {
    @Override
    public void startActivity(android.content.Intent intent) {
        HostraPlayerActivityBySDK.record("SecondActivity.startActivity(" + intent.getAction() + " " + intent.getData() + ")");
    }
}
