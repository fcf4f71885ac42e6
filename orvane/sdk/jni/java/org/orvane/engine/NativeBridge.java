package org.orvane.engine;

/**
 * The engine's door for the Java side of the game: a text message to a method of a named scene
 * object (the host's replies go to "SDKManager", method "FormAndroid"). Call it from any thread;
 * the engine delivers the message on its main thread, in the next frame. A message sent before
 * the engine runs, or naming no object, is logged and dropped.
 */
public final class NativeBridge {
    private NativeBridge() {}

    /** Registered by the engine when it starts (RegisterNatives). */
    public static native void sendMessage(String objectName, String methodName, String text);
}
