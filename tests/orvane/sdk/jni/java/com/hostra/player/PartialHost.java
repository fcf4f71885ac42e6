package com.hostra.player;

/** A host class that has only CallSDKFunc: no analytics, no vibration, no currentActivity. */
public class PartialHost {
    public PartialHost() {}

    public void CallSDKFunc(String funcName) {
        HostraPlayerActivityBySDK.record("PartialHost.CallSDKFunc(" + funcName + ")");
    }
}
