"""trx7150-bridge against a real mosquitto broker and simulated controllers."""

import json
import signal
import subprocess
import time

import pytest

import trx7150
from conftest import SITE, Bridge, Subscriber, compiled_program, start_simulator, stop_simulator, tool, topic, wait_for

SLEEP, EXIT = 0x301, 0x307
BRIDGE_LINK = "trx7150/%s/bridge/link" % SITE


def status_of(subscriber, name):
    payload = subscriber.last(topic(name, "status"))
    return json.loads(payload) if payload else None


def test_status_link_and_job_of_two_controllers(start_bridge, subscribe, controllers, tmp_path):
    watcher = subscribe()
    bridge = start_bridge()
    for name in ("a", "b"):
        assert watcher.wait_last(topic(name, "link"), "up", 10), bridge.output()
        assert wait_for(lambda: status_of(watcher, name) is not None, 10)
        status = status_of(watcher, name)
        assert status["positions"] == {"X": 0, "Y": 0, "Z": 0}
        assert status["manual_mode"] and not status["automatic_mode"]
        assert set(status) >= {"speeds", "axis_states", "limits", "inputs", "programs", "time_ms"}
    assert watcher.last(BRIDGE_LINK) == "up"

    # A job on a: seen starting in its status and job topics, then finishing.
    program = compiled_program(tmp_path / "job.elo", [(SLEEP, 700), (EXIT,)])
    with trx7150.Controller(91, "127.0.0.1", controllers["a"].port) as a:
        a.download(str(program))
        assert wait_for(lambda: (status_of(watcher, "a") or {}).get("programs") == ["job.elo"], 10)
        a.start_program("job.elo")
    assert wait_for(lambda: (status_of(watcher, "a") or {}).get("automatic_mode") is True, 10)
    assert wait_for(lambda: watcher.last(topic("a", "job")) is not None
                    and json.loads(watcher.last(topic("a", "job")))["event"] == "finished", 10), \
        watcher.received(topic("a", "job"))
    events = [json.loads(p)["event"] for _, p in watcher.received(topic("a", "job"))]
    assert events == ["started", "finished"]
    assert json.loads(watcher.last(topic("a", "job")))["duration_s"] >= 0.6
    assert watcher.received(topic("b", "job")) == []

    # A clean end: every link says down, the bridge's own too.
    assert bridge.stop() == 0
    for link in (topic("a", "link"), topic("b", "link"), BRIDGE_LINK):
        assert watcher.wait_last(link, "down", 5), (link, bridge.output())


def test_status_is_published_when_it_changes_and_every_heartbeat(start_bridge, subscribe, controllers):
    watcher = subscribe()
    start_bridge("--heartbeat", "1")
    status_b = topic("b", "status")
    assert wait_for(lambda: len(watcher.received(status_b)) >= 1, 10)
    # Standing still: only the heartbeat, about once a second (not every 100 ms read).
    first = watcher.received(status_b)[0][0]
    assert wait_for(lambda: len(watcher.received(status_b)) >= 3, 5)
    times = [t for t, _ in watcher.received(status_b)]
    assert times[2] - first >= 1.5, times
    # Moving: a message for every read that shows a new position.
    with trx7150.Controller(92, "127.0.0.1", controllers["b"].port) as b:
        since = time.monotonic()
        b.jog("X", 50)
        try:
            assert wait_for(lambda: len(watcher.received(status_b, since)) >= 5, 5)
        finally:
            b.stop("X")
    moving = [json.loads(p) for _, p in watcher.received(status_b, since)]
    positions = [m["positions"]["X"] for m in moving if "running" in m["axis_states"]["X"]]
    assert len(positions) >= 3 and positions == sorted(positions), positions


def test_wrong_password_is_refused_and_said_in_words(start_bridge, subscribe, broker):
    watcher = subscribe()
    bridge = start_bridge(password="not-the-password")
    assert bridge.wait_output("not authorised", 10), bridge.output()
    line = next(l for l in bridge.lines if "not authorised" in l)
    assert "broker 127.0.0.1:%d" % broker.port in line and "refused" in line
    assert "not-the-password" not in bridge.output()
    # It keeps trying (the broker's users may be put right) and says it once.
    assert wait_for(lambda: broker.log_text().count("disconnected, not authorised") >= 3, 10), broker.log_text()
    assert bridge.process.poll() is None
    assert bridge.output().count("not authorised") == 1, bridge.output()
    assert watcher.received(BRIDGE_LINK) == []


def test_broker_restart_brings_the_retained_state_back(start_bridge, subscribe, broker):
    watcher = subscribe()
    bridge = start_bridge()
    for name in ("a", "b"):
        assert watcher.wait_last(topic(name, "link"), "up", 10), bridge.output()
    watcher.close()

    broker.kill()
    assert bridge.wait_output("connection lost", 5), bridge.output()
    broker.start()
    restarted = time.monotonic()
    # A broker without persistence starts empty: what a new subscriber sees
    # is what the bridge has published again.
    after = subscribe()
    wanted = [topic("a", "status"), topic("b", "status"), topic("a", "link"), topic("b", "link"), BRIDGE_LINK]
    assert wait_for(lambda: all(after.received(t) for t in wanted), 5), (after.messages, bridge.output())
    assert time.monotonic() - restarted <= 5.5
    assert after.last(topic("a", "link")) == "up" and after.last(BRIDGE_LINK) == "up"
    assert json.loads(after.last(topic("b", "status")))["manual_mode"] is True


def test_a_controller_killed_is_down_within_two_seconds_and_reopened(start_bridge, subscribe, controllers):
    watcher = subscribe()
    bridge = start_bridge()
    for name in ("a", "b"):
        assert watcher.wait_last(topic(name, "link"), "up", 10), bridge.output()
    port = controllers["b"].port
    controllers["b"].process.kill()
    controllers["b"].process.wait()
    killed = time.monotonic()
    assert watcher.wait_last(topic("b", "link"), "down", 2), bridge.output()
    assert time.monotonic() - killed <= 2
    assert "controller b (127.0.0.1:%d): link down" % port in bridge.output()
    # a is not affected.
    assert [p for _, p in watcher.received(topic("a", "link"))] == ["up"]
    a_count = len(watcher.received(topic("a", "status")))

    # Back on the same port: the bridge opens it again by itself.
    back = start_simulator("--listen", "127.0.0.1:%d" % port)
    controllers["b"] = back
    assert watcher.wait_last(topic("b", "link"), "up", 10), bridge.output()
    assert len(watcher.received(topic("a", "status"))) >= a_count


def test_a_silent_controller_delays_no_other(start_bridge, subscribe, controllers):
    watcher = subscribe()
    bridge = start_bridge(env={"TRX7150_REPLY_TIMEOUT_MS": "1500"})
    for name in ("a", "b"):
        assert watcher.wait_last(topic(name, "link"), "up", 10), bridge.output()
    status_a = topic("a", "status")
    with trx7150.Controller(95, "127.0.0.1", controllers["a"].port) as a:
        a.jog("X", 20)
        try:
            # b stops answering (its process is stopped): a's moving status
            # keeps coming at every read meanwhile, and b is down once its
            # reply wait has run out.
            controllers["b"].process.send_signal(signal.SIGSTOP)
            silent = time.monotonic()
            try:
                assert watcher.wait_last(topic("b", "link"), "down", 10), bridge.output()
                down = time.monotonic()
                during = [t for t, _ in watcher.received(status_a, silent) if t <= down]
                assert len(during) >= (down - silent) / 0.1 * 0.6, (len(during), down - silent)
                assert max(b - a for a, b in zip([silent] + during, during + [down])) < 0.6
            finally:
                controllers["b"].process.send_signal(signal.SIGCONT)
            # Answering again: opened again, and its status goes out at once.
            back = time.monotonic()
            assert watcher.wait_last(topic("b", "link"), "up", 10), bridge.output()
            assert watcher.received(topic("b", "status"), back)
        finally:
            a.stop("X")


def test_messages_under_trx7150_change_nothing(start_bridge, subscribe, broker, controllers, tmp_path):
    watcher = subscribe()
    bridge = start_bridge("--heartbeat", "1")
    for name in ("a", "b"):
        assert watcher.wait_last(topic(name, "link"), "up", 10), bridge.output()

    # Whatever the bridge might take for a command, on every topic it uses
    # and some it does not, plain and retained.
    attempts = [
        (topic("a", "command"), "jog X 50"),
        (topic("a", "jog"), json.dumps({"axis": "X", "speed": 50})),
        (topic("a", "move"), json.dumps({"axis": "Y", "distance": 10, "speed": 20})),
        (topic("b", "output/0"), "on"),
        (topic("b", "program/start"), "job.elo"),
        (topic("a", "status"), json.dumps({"automatic_mode": True})),
        (topic("a", "link"), "down"),
        (topic("a", "job"), json.dumps({"event": "started"})),
        ("trx7150/%s/bridge/command" % SITE, "exit"),
        ("trx7150/%s/bridge/link" % SITE, "down"),
        ("trx7150/other/a/command", "home X"),
    ]
    for retain in (False, True):
        for name, payload in attempts:
            args = [tool("MOSQUITTO_PUB"), "-h", "127.0.0.1", "-p", str(broker.port), "-u", "intruder",
                    "-P", "intruder-pw", "-t", name, "-m", payload, "-q", "1"]
            subprocess.run(args + (["-r"] if retain else []), check=True, capture_output=True, timeout=10)
    sent = time.monotonic()
    # The broker has passed them on (the watcher has them) and the bridge has
    # published a full heartbeat since.
    assert wait_for(lambda: len(watcher.received(topic("a", "command"))) == 2, 10)
    for name in ("a", "b"):
        assert wait_for(lambda: watcher.received(topic(name, "status"), sent), 5)
    assert bridge.process.poll() is None

    for n, name in enumerate(("a", "b")):
        with trx7150.Controller(93 + n, "127.0.0.1", controllers[name].port) as c:
            status = c.status()
            assert status.positions == (0.0, 0.0, 0.0) and not any(status.speeds)
            assert status.manual_mode and not status.automatic_mode
            assert status.programs == ()
            assert not any(c.status().axis_moving(axis) for axis in range(3))
    # The bridge never subscribed to anything.
    log = broker.log_text()
    assert "as trx7150-bridge-%s" % SITE in log
    assert "Received SUBSCRIBE from trx7150-bridge" not in log


@pytest.mark.parametrize("args,code,error", [
    (["--broker", "127.0.0.1:1883", "--site", "a/b", "--controller", "a=127.0.0.1:8088"], 2,
     "the site name 'a/b' contains '/'"),
    (["--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a#=127.0.0.1:8088"], 2,
     "the controller name 'a#' contains '#'"),
    (["--broker", "127.0.0.1", "--site", "p", "--controller", "a=127.0.0.1:8088"], 2, "--broker must be HOST:PORT"),
    (["--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=127.0.0.1:8088", "--interval", "5"], 2,
     "--interval must be a whole number of milliseconds from 20 to 60000"),
    (["--config", "/nonexistent/bridge.conf"], 1, "configuration file '/nonexistent/bridge.conf'"),
    (["--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=127.0.0.1:8088", "--user", "u",
      "--password-file", "{open}"], 1, "readable by its group and others (mode 0644)"),
    (["--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=127.0.0.1:8088", "--cafile",
      "/nonexistent/ca.pem"], 1, "TLS file '/nonexistent/ca.pem' cannot be read"),
], ids=["site", "controller-name", "broker-port", "interval", "config-missing", "password-open", "cafile"])
def test_settings_that_cannot_be_used_end_it_with_one_line(args, code, error, password_file):
    open_file = password_file("s3cret", 0o644)
    args = [open_file if a == "{open}" else a for a in args]
    result = subprocess.run([tool("TRX7150_BRIDGE")] + args, capture_output=True, text=True, timeout=10)
    assert result.returncode == code
    assert result.stdout == ""
    lines = result.stderr.splitlines()
    assert len(lines) == 1 and lines[0].startswith("trx7150-bridge: ") and error in lines[0], result.stderr
    assert "s3cret" not in result.stderr


def test_configuration_file(tmp_path, broker, controllers, subscribe, password_file):
    config = tmp_path / "bridge.conf"
    config.write_text("# the plant's controllers\r\nbroker = 127.0.0.1:%d\r\nsite = %s\r\nuser = bridge\r\n"
                      "password-file = %s\r\ncontroller = a=%s\r\ninterval = 100\r\n"
                      % (broker.port, SITE, password_file("bridge-pw"), controllers["a"].address))
    watcher = subscribe()
    bridge = Bridge(["--config", str(config)])
    try:
        assert watcher.wait_last(topic("a", "link"), "up", 10), bridge.output()
        assert watcher.received(topic("b", "link")) == []
    finally:
        assert bridge.stop() == 0


@pytest.mark.parametrize("authority,words", [("ca", None), ("other_ca", "certificate verify failed")],
                         ids=["trusted", "unknown-authority"])
def test_tls_with_a_client_certificate(tls_broker, controllers, password_file, authority, words):
    watcher = Subscriber(tls_broker)  # on the plain listener
    tls = tls_broker.tls
    bridge = Bridge(["--broker", "127.0.0.1:%d" % tls_broker.tls_port, "--site", SITE, "--user", "bridge",
                     "--password-file", password_file("bridge-pw"), "--controller", "a=" + controllers["a"].address,
                     "--cafile", tls[authority], "--cert", tls["client_cert"], "--key", tls["client_key"]])
    try:
        if words is None:
            assert watcher.wait_last(topic("a", "link"), "up", 10), bridge.output()
            assert "connected (TLS)" in bridge.output()
        else:
            # Refused in words, and tried again without publishing anything.
            assert bridge.wait_output(words, 10), bridge.output()
            assert bridge.process.poll() is None
            assert watcher.received(BRIDGE_LINK) == []
    finally:
        assert bridge.stop() == 0
        watcher.close()
