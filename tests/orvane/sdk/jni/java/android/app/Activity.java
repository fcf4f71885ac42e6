package android.app;

/** Stub of the running activity: records what it is asked to start, and throws on demand. */
public class Activity {
    public void startActivity(android.content.Intent intent) {
        com.hostra.player.HostraPlayerActivityBySDK.record("startActivity(" + intent.getAction() + " " + intent.getData() + ")");
        com.hostra.player.HostraPlayerActivityBySDK.failOnDemand("startActivity");
    }
}
