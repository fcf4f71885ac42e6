package com.hostra.player;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

import org.orvane.engine.NativeBridge;

/**
 * A stand-in for the phone's host, for the bridge tests. It records every call the game makes,
 * answers a rewarded advertisement from a Java thread after a delay, and throws on demand.
 * The tests steer it through AddFirebaseEvent("Double", command, argument) on an instance of
 * their own (the state is shared by all instances): "reset", "outcome" (the result text of
 * the next advertisements; "none": no reply), "delayMs", "throw" (a method name, startActivity
 * among them, or "" for none), "activity" ("null" takes currentActivity away, "second" puts a
 * SecondActivity there, anything else a new plain one), "journal"
 * (returns the recorded calls, one a line, and forgets them), "replies" (the same for the
 * replies sent, each as "text from thread-name", noted once sendMessage has returned; a reset
 * drops the replies still to be sent), "record"
 * ("0" stops recording, "1" starts it again), "send" (calls
 * NativeBridge.sendMessage on the calling thread with the three lines of the argument, "null"
 * for a null), "sendFromThread" (the same, from the reply thread).
 */
public class HostraPlayerActivityBySDK {
    public static android.app.Activity currentActivity = new android.app.Activity();

    private static final List<String> journal = new ArrayList<>();
    private static final List<String> sent = new ArrayList<>();  // also guards generation
    private static int generation = 0;  // of the replies: a reset drops those still to be sent
    private static final ScheduledExecutorService replies = Executors.newSingleThreadScheduledExecutor(r -> {
        Thread t = new Thread(r, "host-replies");
        t.setDaemon(true);
        return t;
    });
    private static volatile String outcome = "1";
    private static volatile long delayMs = 20;
    private static volatile String throwIn = "";
    private static volatile boolean recording = true;

    public HostraPlayerActivityBySDK() {}

    public void CallSDKFunc(String funcName) {
        record("CallSDKFunc(" + funcName + ")");
        failOnDemand("CallSDKFunc");
        if ("ShowRewarded".equals(funcName) && !"none".equals(outcome)) replyLater("ShowRewardedAd_" + outcome);
        if ("AppearBannerAd".equals(funcName)) replyLater("IsBannerShow_0");
    }

    public String AddFirebaseEvent(String eventName, String eventKey, String eventValue) {
        if ("Double".equals(eventName)) return control(eventKey, eventValue);
        record("AddFirebaseEvent(" + eventName + "," + eventKey + "," + eventValue + ")");
        failOnDemand("AddFirebaseEvent");
        return "recorded";
    }

    public void StartVibrator(long[] pattern, int index) {
        record("StartVibrator(" + Arrays.toString(pattern) + "," + index + ")");
        failOnDemand("StartVibrator");
    }

    /** Also called by the activity stub. */
    public static void record(String call) {
        if (!recording) return;
        synchronized (journal) {
            journal.add(call);
        }
    }

    /** Also called by the activity stub. */
    public static void failOnDemand(String method) {
        if (method.equals(throwIn)) throw new IllegalStateException("host double: " + method + " fails on demand");
    }

    /** Sends `reply` after the delay from the reply thread, unless a reset came in between. */
    private static void replyLater(String reply) {
        final int askedIn;
        synchronized (sent) {
            askedIn = generation;
        }
        replies.schedule(() -> {
            synchronized (sent) {
                if (askedIn != generation) return;  // asked for before the reset: a test that has ended
                NativeBridge.sendMessage("SDKManager", "FormAndroid", reply);
                if (recording) sent.add(reply + " from " + Thread.currentThread().getName());
            }
        }, delayMs, TimeUnit.MILLISECONDS);
    }

    private static String takeAll(List<String> lines) {
        synchronized (lines) {
            String all = String.join("\n", lines);
            lines.clear();
            return all;
        }
    }

    private static String nullable(String s) {
        return "null".equals(s) ? null : s;
    }

    private static String control(String command, String argument) {
        switch (command) {
            case "reset":
                outcome = "1";
                delayMs = 20;
                throwIn = "";
                recording = true;
                currentActivity = new android.app.Activity();
                takeAll(journal);
                synchronized (sent) {
                    ++generation;
                    sent.clear();
                }
                return "";
            case "outcome":
                outcome = argument;
                return "";
            case "delayMs":
                delayMs = Long.parseLong(argument);
                return "";
            case "record":
                recording = "1".equals(argument);
                return "";
            case "throw":
                throwIn = argument;
                return "";
            case "activity":
                currentActivity = "null".equals(argument) ? null
                        : "second".equals(argument) ? new SecondActivity()
                        : new android.app.Activity();
                return "";
            case "journal":
                return takeAll(journal);
            case "replies":
                return takeAll(sent);
            case "send":
            case "sendFromThread": {
                String[] parts = argument.split("\n", -1);
                Runnable send = () -> NativeBridge.sendMessage(nullable(parts[0]), nullable(parts[1]), nullable(parts[2]));
                if (command.equals("send")) send.run();
                else replies.execute(send);
                return "";
            }
            default:
                throw new IllegalArgumentException("host double: unknown command " + command);
        }
    }
}
