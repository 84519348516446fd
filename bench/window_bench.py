#!/usr/bin/env python3
"""Whole-program figures of the real window under a virtual X server, beside GrafX2 and mtPaint.

For the phone (1080x2400) and the large tablet (1600x2560) screens, each program is started the
same way on an Xvfb display large enough to show the screen at its own size, and measured for:

- start to first frame: from fork to the X server's first damage report of 100x100 pixels or
  more (Brackwen also reports its own start-to-present time);
- idle CPU: CPU time of all the program's threads over 5 seconds with nothing happening, as a
  share of one core, and the X server's beside it;
- CPU per frame while a stroke is dragged: a mouse drag of 120 moves, one every 1/60 s, each a
  canvas pixel or more; the CPU of the program and of the X server together (the X server copies
  what a program presents), per presented frame (Brackwen and the bare damage window count
  them) and per move (all);
- pointer move to pixel: with the button held, 100 pointer moves 1/60 s apart along the same
  kind of zigzag, each timed from the move to the X server's first damage report that covers
  the pointer's new place (bench/move_to_pixel_probe.c);
- resident memory after start, and the anonymous part of it.

Brackwen runs a third time on a work of 256 frames of 256 x 256 (made with tests/work_file.py in
its data folder before each start), for its resident memory and its first frame with them.

Every program draws while it is dragged: Brackwen with its pencil (its start tool); mtPaint with
its pencil (its paint tool, picked in its tool bar, its settings window moved aside); GrafX2 with
its freehand brush, past its start-up screen. GrafX2 and mtPaint get a HOME of their own, a
temporary folder, so that they write nothing outside it; GrafX2 runs in it too.

Brackwen runs as it chooses its renderer (on a machine without a GPU, SDL's software renderer)
and once with its OpenGL renderer forced (Mesa's CPU rasteriser here). Two bare SDL programs run
beside them: bench/bare_sdl_window.c (clear, one rectangle, present) as the floor of start-up
time and memory, and bench/bare_damage_window.c (a square at the pointer, only that square
presented) as the floor of CPU per frame for a program that presents only what changed.

Goals: Brackwen's CPU per frame while dragging (program and X server) within 2 times the bare
damage window's, and its move to pixel within 2 times mtPaint's, on both screens; with 256
frames, resident memory under 100 MB and the first frame under 200 ms (the bare SDL window and
Brackwen with a new work beside them).

Installs what it needs (Xvfb, xdotool, the two peers, the X damage and test headers for its
probes).

Figures are medians of interleaved rounds (--runs, five by default), ratios the median of each
round's, with every round's figure and their spread (lowest to highest) beside it.

Usage: bench/window_bench.py [--build build] [--seconds 5] [--runs 5] [--only NAME[,NAME...]]
                             [--skip NAME[,NAME...]]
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
SCREENS = {"phone": (1080, 2400), "tablet": (1600, 2560)}
XVFB_SCREEN = "1800x2900x24"  # 0.9 of it holds either screen at scale 1
PACKAGES = ["xvfb", "xauth", "xdotool", "grafx2", "mtpaint", "libx11-dev", "libxdamage-dev",
            "libxtst-dev", "libsdl2-dev", "gcc", "imagemagick"]
MOVES = 120
PROBE_MOVES = 100
BIG_FRAMES = 256
BIG_SIDE = 256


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


def sdl_flags():
    return subprocess.run(["sdl2-config", "--cflags", "--libs"], capture_output=True, text=True,
                          check=True).stdout.split()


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


def write_big_work(path):
    """A work of BIG_FRAMES frames of BIG_SIDE x BIG_SIDE, each with a picture of its own."""
    sys.path.insert(0, os.path.join(ROOT, "tests"))
    import work_file as wf
    work = wf.Work()
    side = BIG_SIDE
    for k in range(BIG_FRAMES):
        rows = bytearray()
        for y in range(side):
            # Bands that move from frame to frame, with a clear part: packing leaves runs,
            # and no two frames are alike.
            row = bytearray()
            for x in range(side):
                v = (x + 3 * y + 5 * k) & 0xFF
                row += bytes((v, (y * 7 + k) & 0xFF, (x ^ y) & 0xFF, 0 if v < 40 else 255))
            rows += row
        work.frames.append(wf.Frame(side, side, {0: wf.Layer(bytes(rows))}))
    with open(path, "wb") as f:
        f.write(wf.encode(work))


def cpu_seconds(pid):
    """CPU time of every live thread of the process, from the scheduler's nanosecond counts."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass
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


def windows_of(env, pid):
    """The program's visible windows: (id, name, x, y, w, h)."""
    found = []
    for wid in xdotool(env, "search", "--onlyvisible", "--pid", str(pid)).split():
        geo = dict(line.split("=") for line in
                   xdotool(env, "getwindowgeometry", "--shell", wid).split() if "=" in line)
        name = xdotool(env, "getwindowname", wid).strip()
        found.append((wid, name, int(geo["X"]), int(geo["Y"]), int(geo["WIDTH"]),
                      int(geo["HEIGHT"])))
    return found


def find_window(env, pid, timeout=10):
    """The program's largest window of 200x200 or more: (id, x, y, w, h)."""
    end = time.time() + timeout
    while time.time() < end:
        best = None
        for wid, _, x, y, w, h in windows_of(env, pid):
            if w >= 200 and h >= 200 and (best is None or w * h > best[3] * best[4]):
                best = (wid, x, y, w, h)
        if best:
            return best
        time.sleep(0.1)
    return None


def prepare_mtpaint(env, pid):
    """Moves mtPaint's settings window aside and picks its pencil, the first tool of its bar."""
    for wid, name, _, _, _, _ in windows_of(env, pid):
        if "Settings" in name:
            xdotool(env, "windowmove", wid, "1500", "0")
    win = find_window(env, pid)
    if not win:
        return
    wid, x, y, _, _ = win
    xdotool(env, "windowraise", wid)
    time.sleep(0.2)
    xdotool(env, "mousemove", str(x + 17), str(y + 78), "click", "1")
    time.sleep(0.3)


def prepare_grafx2(env, pid):
    """Leaves GrafX2's start-up screen; its freehand brush is then the tool."""
    win = find_window(env, pid)
    if not win:
        return
    _, x, y, w, h = win
    xdotool(env, "mousemove", str(x + w // 2), str(y + h // 4), "key", "Escape")
    time.sleep(0.5)


def frame_stats(stats_path, proc_pid, wait=0.6):
    """Asks the program for its frame counts and reads the newest line."""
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


def drag_box(name, win, screen):
    """Where to drag in the program's window, and the step between moves, in root pixels."""
    wid, wx, wy, ww, wh = win
    if name.startswith("brackwen"):
        sw, sh = screen
        scale = min(ww / sw, wh / sh)
        ox, oy = wx + (ww - sw * scale) / 2, wy + (wh - sh * scale) / 2
        ppu = sw / 720
        top, bottom = sh - 820 * ppu, sh - 100 * ppu  # the canvas band, from the top
        box = (ox + 60 * scale, oy + (top + 60) * scale,
               ox + (sw - 60) * scale, oy + (bottom - 60) * scale)
        return box, sw / 16 * scale + 2  # a canvas pixel of the 16 x 16 start frame
    if name == "grafx2":  # its drawing area is above its tool bar
        return (wx + ww * 0.3, wy + wh * 0.2, wx + ww * 0.7, wy + wh * 0.6), 12
    return (wx + ww * 0.3, wy + wh * 0.3, wx + ww * 0.7, wy + wh * 0.7), 12


def grab(env, box):
    """The root window's pixels in the box, or None without PIL."""
    try:
        from PIL import Image
    except ImportError:
        return None
    path = tempfile.mktemp(suffix=".png")
    x0, y0, x1, y1 = (int(v) for v in box)
    subprocess.run(["import", "-window", "root", "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}",
                    "+repage", path], env=env, capture_output=True)
    try:
        with Image.open(path) as im:
            return im.convert("RGB").tobytes()
    except OSError:
        return None
    finally:
        if os.path.exists(path):
            os.unlink(path)


def measure(name, argv, env, probes, screen, seconds, counts, xvfb_pid, cwd=None):
    stats_path = tempfile.mktemp(suffix=".log")
    err = open(stats_path, "w")
    p = subprocess.Popen([probes["first"], "10000", "5000"] + argv, stdout=subprocess.PIPE,
                         stderr=err, text=True, env=env, cwd=cwd)
    pid = int(p.stdout.readline().split()[1])
    first = p.stdout.readline().split()[1]
    p.wait()
    result = {"name": name, "first_ms": None if first == "none" else float(first)}
    try:
        time.sleep(3.0)  # past start-up (Brackwen's 50 frames of tap delay, the banner)
        if name == "mtpaint":
            prepare_mtpaint(env, pid)
        if name == "grafx2":
            prepare_grafx2(env, pid)
        win = find_window(env, pid)
        result["rss"] = memory_kib(pid)
        if counts:
            s = frame_stats(stats_path, pid)
            result["self_first_ms"] = s["first"] if s else None
        before, xbefore = cpu_seconds(pid), cpu_seconds(xvfb_pid)
        if counts:
            s0 = frame_stats(stats_path, pid, wait=0.0)
        time.sleep(seconds)
        result["idle_core"] = (cpu_seconds(pid) - before) / seconds
        result["idle_x_core"] = (cpu_seconds(xvfb_pid) - xbefore) / seconds
        if counts:
            s1 = frame_stats(stats_path, pid)
            result["idle_presented"] = s1["presented"] - s0["presented"] if s0 and s1 else None

        if win:
            box, step = drag_box(name, win, screen)
            pts = drag_path(*box, step, MOVES)
            cmd = ["mousemove", str(pts[0][0]), str(pts[0][1]), "sleep", "0.2", "mousedown", "1",
                   "sleep", "0.1"]
            for x, y in pts[1:]:
                cmd += ["mousemove", str(x), str(y), "sleep", "0.0167"]
            cmd += ["mouseup", "1"]
            shown_before = grab(env, box)
            if counts:
                s0 = frame_stats(stats_path, pid, wait=0.3)
            c0, x0 = cpu_seconds(pid), cpu_seconds(xvfb_pid)
            xdotool(env, *cmd)
            time.sleep(0.3)
            result["drag_cpu"] = cpu_seconds(pid) - c0
            result["drag_x_cpu"] = cpu_seconds(xvfb_pid) - x0
            result["drag_moves"] = MOVES
            if counts:
                s1 = frame_stats(stats_path, pid)
                if s0 and s1:
                    result["drag_presented"] = s1["presented"] - s0["presented"]
            shown_after = grab(env, box)
            if shown_before is not None and shown_after is not None:
                result["drew"] = shown_before != shown_after

            out = subprocess.run([probes["move"], *(str(int(v)) for v in box), str(int(step)),
                                  str(PROBE_MOVES), "16"], capture_output=True, text=True,
                                 env=env).stdout.split()
            if len(out) >= 9 and out[0] == "move-to-pixel-ms" and out[2] != "none":
                result["move_ms"] = float(out[2])
                result["move_p90_ms"] = float(out[4])
                result["move_missed"] = int(out[8])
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


def per_frame_ms(r):
    if not r.get("drag_presented"):
        return None
    return (r["drag_cpu"] + r["drag_x_cpu"]) * 1000 / r["drag_presented"]


def per_move_ms(r):
    if not r.get("drag_moves"):
        return None
    return (r["drag_cpu"] + r["drag_x_cpu"]) * 1000 / r["drag_moves"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--seconds", type=float, default=5.0)
    ap.add_argument("--runs", type=int, default=5, help="interleaved rounds; medians are shown")
    ap.add_argument("--only", default="",
                    help="measure only the programs whose names hold one of these, comma-separated")
    ap.add_argument("--skip", default="",
                    help="leave out the programs whose names hold one of these, comma-separated")
    ap.add_argument("--brackwen", default="", help="the program to measure (default: BUILD/brackwen)")
    ap.add_argument("--no-frame-stats", action="store_true",
                    help="for a build that does not count its frames (SIGUSR1 would end it)")
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    ensure_packages()
    tools_dir = os.path.join(args.build, "bench") if os.path.isdir(
        os.path.join(args.build, "bench")) else args.build
    probes = {"first": build_c(tools_dir, "first_frame_probe", ["-lX11", "-lXdamage"]),
              "move": build_c(tools_dir, "move_to_pixel_probe", ["-lX11", "-lXdamage", "-lXtst"])}
    bare = build_c(tools_dir, "bare_sdl_window", sdl_flags())
    bare_damage = build_c(tools_dir, "bare_damage_window", sdl_flags())
    brackwen = os.path.abspath(args.brackwen) if args.brackwen else os.path.join(args.build,
                                                                                  "brackwen")
    home = tempfile.mkdtemp(prefix="window-bench-")
    big_work = os.path.join(home, "big-work.bwk")

    rows = []
    for screen_name, screen in SCREENS.items():
        xvfb, display = start_xvfb()
        try:
            env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy",
                       BRACKWEN_FRAME_STATS="1")
            env.pop("XAUTHORITY", None)
            env.pop("SDL_RENDER_DRIVER", None)
            size = f"{screen[0]}x{screen[1]}"

            def brackwen_argv(work=None):
                # A data folder of its own each time: the work one run kept is not the next's.
                data = tempfile.mkdtemp(prefix="brackwen-data-", dir=home)
                if work:
                    if not os.path.exists(work):
                        write_big_work(work)
                    shutil.copyfile(work, os.path.join(data, "work.bwk"))
                return [brackwen, "--screen", size, "--data-dir", data]

            # The programs in turn, the whole round again for each run, so that the machine's
            # load weighs on all of them alike.
            for run in range(args.runs):
                programs = [
                    ("brackwen", brackwen_argv(), {}, True),
                    ("brackwen opengl", brackwen_argv(), {"SDL_RENDER_DRIVER": "opengl"}, True),
                    ("brackwen 256 frames", lambda: brackwen_argv(big_work), {}, True),
                    ("bare SDL window", [bare, str(screen[0]), str(screen[1])], {}, False),
                    ("bare damage window", [bare_damage, str(screen[0]), str(screen[1])], {},
                     True),
                    ("grafx2", ["grafx2"], {}, False),
                    ("mtpaint", ["mtpaint"], {}, False),
                ]
                for name, argv, extra, counts in programs:
                    if args.only and not any(o and o in name for o in args.only.split(",")):
                        continue
                    if any(o and o in name for o in args.skip.split(",")):
                        continue
                    counts = counts and not (name.startswith("brackwen") and args.no_frame_stats)
                    if callable(argv):  # made only for a program that runs
                        argv = argv()
                    run_env = dict(env, **extra)
                    cwd = None
                    if name in ("grafx2", "mtpaint"):
                        # A HOME of its own, with the folder GrafX2 keeps its settings in, so
                        # that neither writes anywhere else.
                        own = tempfile.mkdtemp(prefix=name + "-home-", dir=home)
                        os.makedirs(os.path.join(own, ".config"), exist_ok=True)
                        run_env["HOME"] = own
                        cwd = own
                    r = measure(name, argv, run_env, probes, screen, args.seconds, counts,
                                xvfb.pid, cwd)
                    r["screen"] = screen_name
                    r["run"] = run
                    rows.append(r)
                    print(f"[{screen_name} run {run + 1}] {name}: {r}", flush=True)
        finally:
            xvfb.terminate()
            xvfb.wait()
    shutil.rmtree(home, ignore_errors=True)
    report(rows, args.runs)


def median(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return None
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def report(rows, runs):
    names = []
    for r in rows:
        if r["name"] not in names:
            names.append(r["name"])

    def of(screen, name):
        return [r for r in rows if r["screen"] == screen and r["name"] == name]

    print(f"\nMedians of {runs} interleaved runs; CPU figures are the program's and the X "
          "server's together.\n")
    print(f"{'screen':7} {'program':19} {'first ms':>9} {'self ms':>8} {'idle %':>7} "
          f"{'X idle%':>7} {'ms/frame':>9} {'ms/move':>8} {'frames':>6} {'drew':>5} "
          f"{'move ms':>8} {'p90 ms':>7} {'RSS MB':>7} {'anon MB':>7}")
    for screen in SCREENS:
        for name in names:
            rs = of(screen, name)
            if not rs:
                continue
            m = lambda f: median(f(r) for r in rs)  # noqa: E731
            drew = [r.get("drew") for r in rs if r.get("drew") is not None]
            frames = m(lambda r: r.get("drag_presented"))
            print(f"{screen:7} {name:19} {fmt(m(lambda r: r['first_ms']), '9.1f')} "
                  f"{fmt(m(lambda r: r.get('self_first_ms')), '8.1f')} "
                  f"{m(lambda r: r['idle_core']) * 100:7.2f} "
                  f"{m(lambda r: r['idle_x_core']) * 100:7.2f} {fmt(m(per_frame_ms), '9.2f')} "
                  f"{fmt(m(per_move_ms), '8.2f')} {fmt(frames, '6.0f')} "
                  f"{('-' if not drew else str(all(drew))):>5} "
                  f"{fmt(m(lambda r: r.get('move_ms')), '8.2f')} "
                  f"{fmt(m(lambda r: r.get('move_p90_ms')), '7.2f')} "
                  f"{m(lambda r: r['rss']['VmRSS']) / 1024:7.1f} "
                  f"{m(lambda r: r['rss'].get('RssAnon', 0)) / 1024:7.1f}")
    print()

    def ratios(screen, a, b, f):
        """Each run's ratio (the two measured in the same round), and their median."""
        out = []
        for ra in of(screen, a):
            rb = [r for r in of(screen, b) if r["run"] == ra["run"]]
            x, y = f(ra), f(rb[0]) if rb else None
            out.append(x / y if x and y else None)
        return median(out), out

    def show(v):
        med, each = v
        if med is None:
            return "-"
        known = [e for e in each if e is not None]
        return (f"{med:.2f} (runs: " + ", ".join("-" if e is None else f"{e:.2f}" for e in each)
                + f"; spread {min(known):.2f}-{max(known):.2f})")

    def each_run(rs, f, form):
        values = [f(r) for r in rs]
        med = median(values)
        known = [v for v in values if v is not None]
        if med is None:
            return "-"
        return (format(med, form) + " (runs: " +
                ", ".join("-" if v is None else format(v, form) for v in values) +
                f"; spread {format(min(known), form)}-{format(max(known), form)})")

    for screen in SCREENS:
        big = of(screen, "brackwen 256 frames")
        if big:
            print(f"[{screen}] brackwen 256 frames: RSS MB "
                  f"{each_run(big, lambda r: r['rss']['VmRSS'] / 1024, '.1f')} (goal under 100), "
                  f"first frame ms {each_run(big, lambda r: r['first_ms'], '.1f')}, own count "
                  f"{each_run(big, lambda r: r.get('self_first_ms'), '.1f')} (goal under 200)")
            for peer in ("brackwen", "bare SDL window"):
                rs = of(screen, peer)
                if rs:
                    print(f"[{screen}]   beside it, {peer}: RSS MB "
                          f"{each_run(rs, lambda r: r['rss']['VmRSS'] / 1024, '.1f')}, "
                          f"first frame ms {each_run(rs, lambda r: r['first_ms'], '.1f')}")
        for b in ("brackwen", "brackwen opengl"):
            if not of(screen, b):
                continue
            if of(screen, "bare damage window"):
                print(f"[{screen}] {b} / bare damage window: CPU per frame "
                      f"{show(ratios(screen, b, 'bare damage window', per_frame_ms))} "
                      f"(goal at most 2)")
            if of(screen, "mtpaint"):
                print(f"[{screen}] {b} / mtpaint: move to pixel "
                      f"{show(ratios(screen, b, 'mtpaint', lambda r: r.get('move_ms')))} "
                      f"(goal at most 2)")
            for peer in ("bare SDL window", "grafx2", "mtpaint"):
                if not of(screen, peer):
                    continue
                first = ratios(screen, b, peer, lambda r: r["first_ms"])[0]
                rss = ratios(screen, b, peer, lambda r: r["rss"]["VmRSS"])[0]
                move = ratios(screen, b, peer, per_move_ms)[0]
                print(f"[{screen}] {b} / {peer}: first frame {fmt(first, '.2f')}, RSS "
                      f"{fmt(rss, '.2f')}, CPU per move {fmt(move, '.2f')}")


if __name__ == "__main__":
    sys.exit(main())
