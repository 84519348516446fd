#!/usr/bin/env python3
"""Whole-program figures of the real window under a virtual X server, beside GrafX2 and mtPaint.

For the phone (1080x2400) and tablet (1536x2048) screens, each program is started the same way
on an Xvfb display large enough to show the screen at its own size, and measured for:

- start to first frame: from fork to the X server's first damage report of 100x100 pixels or
  more (Brackwen also reports its own start-to-present time);
- idle CPU: CPU time of all the program's threads over 5 seconds with nothing happening, as a
  share of one core;
- CPU per frame while a stroke is dragged: a mouse drag of 120 moves, one every 1/60 s, each a
  canvas pixel or more; CPU per presented frame (Brackwen counts them) and per move (all);
- resident memory after start, and the anonymous part of it.

Brackwen runs once with SDL's software renderer and once with its OpenGL renderer (on Mesa's CPU
rasteriser here). A bare SDL window (bench/bare_sdl_window.c: clear, one rectangle, present) runs
beside them as the floor any SDL program pays on this display. Installs what it needs (Xvfb, xdotool, grafx2, mtpaint, the X damage headers).

Usage: bench/window_bench.py [--build build] [--seconds 5] [--only NAME]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREENS = {"phone": (1080, 2400), "tablet": (1536, 2048)}
XVFB_SCREEN = "1800x2700x24"  # 0.9 of it holds either screen at scale 1
PACKAGES = ["xvfb", "xauth", "xdotool", "grafx2", "mtpaint", "libx11-dev", "libxdamage-dev", "libsdl2-dev",
            "gcc"]


def ensure_packages():
    missing = []
    for p in PACKAGES:
        r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True, text=True)
        if "install ok installed" not in r.stdout:
            missing.append(p)
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing:", " ".join(missing), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                   check=True, env=env)


def build_c(out_dir, name, flags):
    out = os.path.join(out_dir, name)
    src = os.path.join(ROOT, "bench", name + ".c")
    if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(src):
        subprocess.run(["gcc", "-O2", "-o", out, src] + flags, check=True)
    return out


def build_probe(out_dir):
    return build_c(out_dir, "first_frame_probe", ["-lX11", "-lXdamage"])


def build_bare_window(out_dir):
    flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], capture_output=True, text=True,
                           check=True).stdout.split()
    return build_c(out_dir, "bare_sdl_window", flags)


def start_xvfb():
    for n in range(90, 140):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        p = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", XVFB_SCREEN, "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return p, f":{n}"
            time.sleep(0.05)
        p.kill()
    raise SystemExit("cannot start Xvfb")


def cpu_seconds(pid):
    """CPU time of every live thread of the process, from the scheduler's nanosecond counts."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
    except FileNotFoundError:
        pass
    return total / 1e9


def memory_kib(pid):
    out = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                out[key] = int(value.split()[0])
    return out


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, env=env).stdout


def find_window(env, pid, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        ids = xdotool(env, "search", "--onlyvisible", "--pid", str(pid)).split()
        best = None
        for wid in ids:
            geo = dict(line.split("=") for line in
                       xdotool(env, "getwindowgeometry", "--shell", wid).split() if "=" in line)
            w, h = int(geo["WIDTH"]), int(geo["HEIGHT"])
            if w >= 200 and h >= 200 and (best is None or w * h > best[3] * best[4]):
                best = (wid, int(geo["X"]), int(geo["Y"]), w, h)
        if best:
            return best
        time.sleep(0.1)
    return None


def frame_stats(stats_path, proc_pid, wait=0.6):
    """Asks Brackwen for its frame counts and reads the newest line."""
    os.kill(proc_pid, signal.SIGUSR1)
    time.sleep(wait)
    with open(stats_path) as f:
        lines = [l for l in f if l.startswith("frame-stats")]
    if not lines:
        return None
    parts = lines[-1].split()
    return {"first": float(parts[2]), "run": int(parts[4]), "presented": int(parts[6])}


def drag_path(x0, y0, x1, y1, step, moves):
    """A zigzag inside the box, `moves` points `step` apart along rows."""
    pts = []
    x, y, dx = x0, y0, step
    while len(pts) < moves:
        pts.append((int(x), int(y)))
        nx = x + dx
        if nx > x1 or nx < x0:
            dx = -dx
            y += step
            if y > y1:
                y = y0
        else:
            x = nx
    return pts


def measure(name, argv, env, probe, screen, seconds, is_brackwen):
    stats_path = tempfile.mktemp(suffix=".log")
    err = open(stats_path, "w")
    p = subprocess.Popen([probe, "10000", "5000"] + argv, stdout=subprocess.PIPE, stderr=err,
                         text=True, env=env)
    pid = int(p.stdout.readline().split()[1])
    first = p.stdout.readline().split()[1]
    p.wait()
    result = {"name": name, "first_ms": None if first == "none" else float(first)}
    try:
        time.sleep(3.0)  # past start-up (Brackwen's 50 frames of tap delay, the banner)
        win = find_window(env, pid)
        result["rss"] = memory_kib(pid)
        if is_brackwen:
            s = frame_stats(stats_path, pid)
            result["self_first_ms"] = s["first"] if s else None
        before = cpu_seconds(pid)
        if is_brackwen:
            s0 = frame_stats(stats_path, pid, wait=0.0)
        time.sleep(seconds)
        idle_cpu = cpu_seconds(pid) - before
        result["idle_core"] = idle_cpu / seconds
        if is_brackwen:
            s1 = frame_stats(stats_path, pid)
            result["idle_presented"] = s1["presented"] - s0["presented"] if s0 and s1 else None

        if win:
            wid, wx, wy, ww, wh = win
            if name.startswith("brackwen"):
                sw, sh = screen
                scale = min(ww / sw, wh / sh)
                ox, oy = wx + (ww - sw * scale) / 2, wy + (wh - sh * scale) / 2
                ppu = sw / 720
                top, bottom = sh - 820 * ppu, sh - 100 * ppu  # the canvas band, from the top
                box = (ox + 60 * scale, oy + (top + 60) * scale,
                       ox + (sw - 60) * scale, oy + (bottom - 60) * scale)
                step = sw / 16 * scale + 2  # a canvas pixel of the 16 x 16 start frame
            else:
                box = (wx + ww * 0.3, wy + wh * 0.3, wx + ww * 0.7, wy + wh * 0.7)
                step = 12
            moves = 120
            pts = drag_path(*box, step, moves)
            cmd = ["mousemove", str(pts[0][0]), str(pts[0][1]), "sleep", "0.2", "mousedown", "1",
                   "sleep", "0.1"]
            for x, y in pts[1:]:
                cmd += ["mousemove", str(x), str(y), "sleep", "0.0167"]
            cmd += ["mouseup", "1"]
            if is_brackwen:
                s0 = frame_stats(stats_path, pid, wait=0.3)
            c0 = cpu_seconds(pid)
            xdotool(env, *cmd)
            time.sleep(0.3)
            c1 = cpu_seconds(pid)
            result["drag_cpu"] = c1 - c0
            result["drag_moves"] = moves
            if is_brackwen:
                s1 = frame_stats(stats_path, pid)
                if s0 and s1:
                    result["drag_presented"] = s1["presented"] - s0["presented"]
        result["rss_after"] = memory_kib(pid)
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        for _ in range(50):
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        err.close()
        os.unlink(stats_path)
    return result


def fmt(v, form):
    return "-" if v is None else format(v, form)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--seconds", type=float, default=5.0)
    ap.add_argument("--only", default="")
    ap.add_argument("--brackwen", default="", help="the program to measure (default: BUILD/brackwen)")
    ap.add_argument("--no-frame-stats", action="store_true",
                    help="for a build that does not count its frames (SIGUSR1 would end it)")
    args = ap.parse_args()
    ensure_packages()
    tools_dir = os.path.join(args.build, "bench") if os.path.isdir(
        os.path.join(args.build, "bench")) else args.build
    probe = build_probe(tools_dir)
    bare = build_bare_window(tools_dir)
    brackwen = args.brackwen or os.path.join(args.build, "brackwen")
    home = tempfile.mkdtemp(prefix="window-bench-")

    rows = []
    for screen_name, screen in SCREENS.items():
        xvfb, display = start_xvfb()
        try:
            env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy",
                       BRACKWEN_FRAME_STATS="1")
            env.pop("XAUTHORITY", None)
            size = f"{screen[0]}x{screen[1]}"
            programs = [
                ("brackwen software", [brackwen, "--screen", size, "--data-dir", home],
                 {"SDL_RENDER_DRIVER": "software"}, True),
                ("brackwen opengl", [brackwen, "--screen", size, "--data-dir", home],
                 {"SDL_RENDER_DRIVER": "opengl"}, True),
                ("bare SDL window", [bare, str(screen[0]), str(screen[1])], {}, False),
                ("grafx2", ["grafx2"], {}, False),
                ("mtpaint", ["mtpaint"], {}, False),
            ]
            for name, argv, extra, is_b in programs:
                if args.only and args.only not in name:
                    continue
                counts = is_b and not args.no_frame_stats
                r = measure(name, argv, dict(env, **extra), probe, screen, args.seconds, counts)
                r["is_brackwen"] = is_b
                r["screen"] = screen_name
                rows.append(r)
                print(f"[{screen_name}] {name}: {r}", flush=True)
        finally:
            xvfb.terminate()
            xvfb.wait()
    shutil.rmtree(home, ignore_errors=True)

    print()
    print(f"{'screen':7} {'program':18} {'first ms':>9} {'self ms':>8} {'idle %':>7} "
          f"{'idle fr':>7} {'ms/frame':>9} {'ms/move':>8} {'frames':>6} {'RSS MB':>7} "
          f"{'anon MB':>7}")
    for r in rows:
        per_frame = (r["drag_cpu"] * 1000 / r["drag_presented"]
                     if r.get("drag_presented") else None)
        per_move = r["drag_cpu"] * 1000 / r["drag_moves"] if r.get("drag_moves") else None
        rss = r["rss"]["VmRSS"] / 1024
        anon = r["rss"].get("RssAnon", 0) / 1024
        print(f"{r['screen']:7} {r['name']:18} {fmt(r['first_ms'], '9.1f')} "
              f"{fmt(r.get('self_first_ms'), '8.1f')} {r['idle_core'] * 100:7.2f} "
              f"{fmt(r.get('idle_presented'), '7d')} {fmt(per_frame, '9.2f')} "
              f"{fmt(per_move, '8.2f')} {fmt(r.get('drag_presented'), '6d')} {rss:7.1f} "
              f"{anon:7.1f}")

    print()
    for screen_name in SCREENS:
        by = {r["name"]: r for r in rows if r["screen"] == screen_name}
        for peer in ("bare SDL window", "grafx2", "mtpaint"):
            if peer not in by:
                continue
            for b in ("brackwen software", "brackwen opengl"):
                if b not in by:
                    continue
                a, c = by[b], by[peer]
                def ratio(x, y):
                    return "-" if not x or not y else f"{x / y:.2f}"
                print(f"[{screen_name}] {b} / {peer}: first frame "
                      f"{ratio(a['first_ms'], c['first_ms'])}, RSS "
                      f"{ratio(a['rss']['VmRSS'], c['rss']['VmRSS'])}, CPU per move "
                      f"{ratio(a.get('drag_cpu'), c.get('drag_cpu'))}, idle "
                      f"{a['idle_core'] * 100:.2f} % vs {c['idle_core'] * 100:.2f} % of a core")


if __name__ == "__main__":
    sys.exit(main())
