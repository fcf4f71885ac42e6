package com.hostra.player;

/** A host class whose constructor fails. */
public class BrokenHost {
    public BrokenHost() {
        throw new IllegalStateException("no host services here");
    }
}
