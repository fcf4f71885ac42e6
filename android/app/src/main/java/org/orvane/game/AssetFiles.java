package org.orvane.game;

import android.content.Context;
import android.content.pm.PackageInfo;
import android.content.res.AssetManager;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/** Copies a folder of the APK's assets into the application's files, once per app version. */
final class AssetFiles {
    private AssetFiles() {}

    /** The copy of assets/{folder} under the files folder, made (again) when the version changed. */
    static File extract(Context context, String folder) throws IOException {
        File target = new File(context.getFilesDir(), folder);
        File stamp = new File(context.getFilesDir(), folder + ".version");
        String version = versionOf(context);
        if (stamp.isFile() && version.equals(read(stamp))) {
            return target;
        }
        deleteTree(target);
        copy(context.getAssets(), folder, target);
        try (OutputStream out = new FileOutputStream(stamp)) {
            out.write(version.getBytes(StandardCharsets.UTF_8));
        }
        return target;
    }

    private static String versionOf(Context context) throws IOException {
        try {
            PackageInfo info = context.getPackageManager().getPackageInfo(context.getPackageName(), 0);
            return info.versionName + "/" + info.lastUpdateTime;
        } catch (android.content.pm.PackageManager.NameNotFoundException e) {
            throw new IOException(e);
        }
    }

    private static String read(File f) throws IOException {
        try (InputStream in = new FileInputStream(f)) {
            ByteArrayOutputStream all = new ByteArrayOutputStream();
            pipe(in, all);
            return new String(all.toByteArray(), StandardCharsets.UTF_8);
        }
    }

    private static void pipe(InputStream in, OutputStream out) throws IOException {
        byte[] buffer = new byte[64 * 1024];
        for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
    }

    private static void copy(AssetManager assets, String path, File target) throws IOException {
        String[] children = assets.list(path);
        if (children == null || children.length == 0) {  // a file
            target.getParentFile().mkdirs();
            try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(target)) {
                pipe(in, out);
            }
            return;
        }
        target.mkdirs();
        for (String child : children) copy(assets, path + "/" + child, new File(target, child));
    }

    private static void deleteTree(File f) {
        File[] children = f.listFiles();
        if (children != null) for (File c : children) deleteTree(c);
        f.delete();
    }
}
