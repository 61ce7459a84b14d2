"""The Python package against the simulator and a scripted peer."""

import os
import threading
import time

import pytest

import trx7150
from conftest import compiled_program

SLEEP, EXIT = 0x301, 0x307


def wait_for(condition, timeout=10.0):
    """Polls condition() until it holds; False when the time ran out."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def test_status_fields_of_a_fresh_controller(controller):
    status = controller.status()
    assert status.positions == (0.0, 0.0, 0.0)
    assert status.speeds == (0.0, 0.0, 0.0)
    assert len(status.inputs) == 4 and all(isinstance(v, bool) for v in status.inputs)
    assert status.limits_negative == (False, False, False)
    assert status.limits_positive == (False, False, False)
    assert status.programs == ()
    for state in status.axis_states:
        assert isinstance(state, trx7150.AxisState)
        assert not state & trx7150.AxisState.RUNNING
    assert status.manual_mode and not status.automatic_mode
    plain = status.as_dict()
    assert set(plain) >= {"positions", "speeds", "axis_states", "limits", "inputs", "programs"}
    assert plain["positions"] == {"X": 0.0, "Y": 0.0, "Z": 0.0}


def test_version(controller):
    version = controller.version()
    assert version == trx7150.VersionInfo(20240102, 20220329, 4242)


@pytest.mark.parametrize("axis,speed,sign", [("X", 20.0, 1), (1, -30.0, -1), ("z", 15.5, 1)])
def test_jog_moves_until_stop(controller, axis, speed, sign):
    index = trx7150.axis_number(axis)
    controller.jog(axis, speed)
    assert wait_for(lambda: sign * controller.axis_position(axis) > 0.5)
    assert controller.status().axis_moving(index)
    assert not controller.axis_is_stopped(axis)
    controller.stop(axis)
    assert wait_for(lambda: controller.axis_is_stopped(axis))
    stopped_at = controller.axis_position(axis)
    assert sign * stopped_at > 0.5
    assert not controller.status().axis_moving(index)
    # The other axes never moved.
    positions = controller.status().positions
    assert [p for i, p in enumerate(positions) if i != index] == [0.0, 0.0]


@pytest.mark.parametrize("call", [
    lambda c: c.jog("W", 20),
    lambda c: c.jog(3, 20),
    lambda c: c.jog("X", 0),
    lambda c: c.jog("X", float("nan")),
    lambda c: c.move("X", "10", 20),
    lambda c: c.move(True, 10, 20),
    lambda c: c.home("X", direction=3),
    lambda c: c.line_2axis("XX", 1, 2, 10),
    lambda c: c.set_parameters(trx7150.DevicePara(ip="192.168.100.200.1")),
    lambda c: c.write_485(bytes(1019)),
    lambda c: c.start_program("a\0b"),
], ids=["axis-letter", "axis-number", "zero-speed", "nan", "text-position", "bool-axis",
        "direction", "plane", "ip-too-long", "rs485-too-long", "name-with-zero"])
def test_bad_arguments_are_refused_before_anything_is_sent(controller, call):
    with pytest.raises((ValueError, TypeError)):
        call(controller)
    # Nothing moved and the connection is in step.
    status = controller.status()
    assert status.positions == (0.0, 0.0, 0.0) and not any(status.speeds)


def test_parameters_round_trip(controller):
    before = controller.parameters()
    changed = trx7150.DevicePara(
        id=before.id + 1, rs232_baud=57600, rs485_baud=19200, ip="10.1.2.3", port=5020,
        div=(1600, 3200, 6400), lead=(5, 10, -4), soft_limit_max=(300, 200, 100),
        soft_limit_min=(-300, -200, -100), home_time=(30, 40, 50))
    controller.set_parameters(changed)
    assert controller.parameters() == changed


def test_download_reports_progress_and_stores_the_program(controller, tmp_path):
    path = tmp_path / "part7.elo"
    path.write_bytes(bytes(range(256)) * 10)  # 2560 bytes: three data frames
    calls = []
    controller.download(path, progress=lambda sent, total: calls.append((sent, total)))
    assert calls == [(0, 2560), (1000, 2560), (2000, 2560), (2560, 2560)]
    assert controller.programs() == ("part7.elo",)


def test_download_without_progress(controller, tmp_path):
    path = compiled_program(tmp_path / "plain.elo", [(EXIT,)])
    controller.download(str(path))
    assert "plain.elo" in controller.programs()


def test_cancelled_download_stores_nothing(simulator, controller, device_id, tmp_path):
    path = tmp_path / "big.elo"
    path.write_bytes(bytes(5000))
    seen = []

    def progress(sent, total):
        seen.append(sent)
        return sent < 1000  # goes on after the start frame, stops after the first data frame

    with pytest.raises(trx7150.DownloadCancelled) as caught:
        controller.download(path, progress=progress)
    assert caught.value.code == -5 and caught.value.name == "TRX7150_ERR_SEND"
    assert seen == [0, 1000]
    # The library marks the connection broken after an abandoned transfer.
    with pytest.raises(trx7150.TRX7150Error):
        controller.version()
    controller.close()
    with trx7150.Controller(device_id, simulator.host, simulator.port) as again:
        assert again.programs() == ()


def test_exception_in_progress_abandons_and_is_raised(controller, tmp_path):
    path = tmp_path / "p.elo"
    path.write_bytes(bytes(3000))

    def progress(sent, total):
        raise KeyError("from the callback")

    with pytest.raises(KeyError):
        controller.download(path, progress=progress)


def test_program_list_start_stop_delete(controller, tmp_path):
    for name in ("slow.elo", "other.elo"):
        controller.download(compiled_program(tmp_path / name, [(SLEEP, 60000), (EXIT,)]))
    assert controller.programs() == ("slow.elo", "other.elo")

    controller.start_program("slow.elo")
    assert wait_for(lambda: controller.status().automatic_mode)
    controller.stop_program()
    assert wait_for(lambda: controller.status().manual_mode)

    controller.delete_program("slow.elo")
    assert controller.programs() == ("other.elo",)


def run_in_callback(controller, tmp_path, call):
    """Runs call() inside a download's progress callback on controller;
    returns the exception it raised (or None)."""
    path = tmp_path / "cb.elo"
    path.write_bytes(bytes(1500))
    raised = []

    def progress(sent, total):
        if sent == 0:
            try:
                call()
            except trx7150.TRX7150Error as error:
                raised.append(error)

    controller.download(path, progress=progress)
    return raised[0] if raised else None


def silent_peer(make):
    return make(4, lambda request: None)


def wrong_echo_peer(make):
    return make(4, lambda request: request[:2] + bytes([request[2] + 1]) + request[3:])


@pytest.fixture
def short_reply_timeout(monkeypatch):
    monkeypatch.setenv("TRX7150_REPLY_TIMEOUT_MS", "300")


# (name, code, exception, how it is provoked)
ERROR_CASES = [
    ("TRX7150_ERR_OPEN", -4, trx7150.OpenError,
     lambda env: trx7150.Controller(env.controller.device_id, env.sim.host, env.sim.port)),
    ("TRX7150_ERR_SEND", -5, trx7150.SendError,
     lambda env: trx7150.Controller(env.device_id + 500, env.sim.host, env.sim.port)),
    ("TRX7150_ERR_REPLY", -6, trx7150.ReplyError,
     lambda env: env.peer(silent_peer).set_output(1, True)),
    ("TRX7150_ERR_ECHO", -7, trx7150.EchoError,
     lambda env: env.peer(wrong_echo_peer).set_output(1, True)),
    ("TRX7150_ERR_FILE", -9, trx7150.FileError,
     lambda env: env.controller.download(env.tmp / "missing.elo")),
    ("TRX7150_ERR_ARGUMENT_TOO_LARGE", -11, trx7150.ArgumentTooLargeError,
     lambda env: env.controller.start_program("p" * 1023)),
    ("TRX7150_ERR_NOT_SUPPORTED", -12, trx7150.NotSupportedError,
     lambda env: env.controller.stop_run()),
    ("TRX7150_ERR_BUSY", -13, trx7150.BusyError,
     lambda env: run_in_callback(env.controller, env.tmp, env.controller.status)),
]


class Env:
    def __init__(self, sim, controller, device_id, tmp, make_peer, opened):
        self.sim, self.controller, self.device_id, self.tmp = sim, controller, device_id, tmp
        self._make_peer, self._opened = make_peer, opened

    def peer(self, kind):
        peer = kind(self._make_peer)
        c = trx7150.Controller(self.device_id + 700, "127.0.0.1", peer.port)
        self._opened.append(c)
        return c


@pytest.mark.parametrize("name,code,exception,provoke", ERROR_CASES, ids=[c[0] for c in ERROR_CASES])
def test_every_error_as_its_exception(simulator, controller, device_id, tmp_path, scripted_peer,
                                      short_reply_timeout, name, code, exception, provoke):
    opened = []
    env = Env(simulator, controller, device_id, tmp_path, scripted_peer, opened)
    try:
        try:
            result = provoke(env)
        except trx7150.TRX7150Error as error:
            result = error
        if isinstance(result, trx7150.Controller):
            opened.append(result)
        assert isinstance(result, exception), result
        assert (result.code, result.name) == (code, name)
        assert result.words and str(code) in str(result)
    finally:
        for c in opened:
            c.close()


def test_refused_connection_raises_at_construction(device_id):
    # On loopback the refusal arrives while the library waits for the
    # connection, which it reports as -5 (a positive errno only comes from a
    # connect that fails at once).
    with socket_without_listener() as port:
        with pytest.raises(trx7150.SendError) as caught:
            trx7150.Controller(device_id, "127.0.0.1", port)
    assert (caught.value.code, caught.value.name) == (-5, "TRX7150_ERR_SEND")


class socket_without_listener:
    """A loopback port bound and not listening: connections are refused."""

    def __enter__(self):
        import socket
        self._socket = socket.socket()
        self._socket.bind(("127.0.0.1", 0))
        return self._socket.getsockname()[1]

    def __exit__(self, *exc):
        self._socket.close()


def test_calls_after_close_fail_and_close_twice_is_harmless(simulator, device_id):
    c = trx7150.Controller(device_id, simulator.host, simulator.port)
    c.close()
    c.close()
    with pytest.raises(trx7150.ReplyError):  # status on an unknown id is -6
        c.status()
    with pytest.raises(trx7150.SendError):
        c.version()


def test_other_controllers_work_inside_a_progress_callback(second_simulator, controller, device_id,
                                                           tmp_path):
    with trx7150.Controller(device_id + 300, second_simulator.host, second_simulator.port) as other:
        assert run_in_callback(controller, tmp_path, other.version) is None


def in_thread(function, timeout=30):
    """function()'s result, run on a daemon thread; fails when it does not
    return in time (a call that waits for ever must not hang the tests)."""
    result = []
    thread = threading.Thread(target=lambda: result.append(function()), daemon=True)
    thread.start()
    thread.join(timeout)
    assert not thread.is_alive(), "the call did not return"
    return result[0]


def test_download_from_its_own_callback_is_busy(controller, tmp_path):
    other = compiled_program(tmp_path / "inner.elo", [(EXIT,)])
    error = in_thread(lambda: run_in_callback(controller, tmp_path, lambda: controller.download(other)))
    assert isinstance(error, trx7150.BusyError) and error.name == "TRX7150_ERR_BUSY"


def test_crossed_downloads_from_callbacks_do_not_wait_for_each_other(simulator, second_simulator,
                                                                     device_id, tmp_path):
    """Each transfer's callback starts a download on the other controller
    while that one is transferring: both are refused at once."""
    big = tmp_path / "big.elo"
    big.write_bytes(bytes(3000))
    small = compiled_program(tmp_path / "small.elo", [(EXIT,)])
    both_started = threading.Barrier(2, timeout=10)
    controllers = [trx7150.Controller(device_id, simulator.host, simulator.port),
                   trx7150.Controller(device_id + 1, second_simulator.host, second_simulator.port)]
    outcomes = [None, None]

    def transfer(mine):
        other = controllers[1 - mine]

        def progress(sent, total):
            if sent == 0:
                both_started.wait()
                try:
                    other.download(small)
                    outcomes[mine] = "downloaded"
                except trx7150.BusyError:
                    outcomes[mine] = "busy"
        controllers[mine].download(big, progress=progress)

    threads = [threading.Thread(target=transfer, args=(i,), daemon=True) for i in range(2)]
    try:
        for t in threads:
            t.start()
        for t in threads:
            t.join(30)
        assert not any(t.is_alive() for t in threads), "the two callbacks wait for each other"
        assert outcomes == ["busy", "busy"]
    finally:
        for c in controllers:
            c.close()


def test_two_threads_on_two_controllers(simulator, second_simulator, device_id, tmp_path):
    """A download that waits in its callback for the other thread's status
    read: with any lock around library calls this could not complete."""
    path = tmp_path / "two.elo"
    path.write_bytes(bytes(4000))
    status_read = threading.Event()
    results = {}

    def downloader():
        with trx7150.Controller(device_id, simulator.host, simulator.port) as c:
            def progress(sent, total):
                if sent == 0:
                    results["waited"] = status_read.wait(10)
            c.download(path, progress=progress)
            results["programs"] = c.programs()

    def reader():
        with trx7150.Controller(device_id + 1, second_simulator.host, second_simulator.port) as c:
            for _ in range(20):
                c.status()
                c.set_output(2, True)
            status_read.set()
            results["version"] = c.version()

    threads = [threading.Thread(target=downloader), threading.Thread(target=reader)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(30)
    assert not any(t.is_alive() for t in threads)
    assert results["waited"] and results["programs"] == ("two.elo",)
    assert results["version"].library_version == 20220329


def test_missing_library_names_what_was_tried(tmp_path):
    from trx7150 import _library
    with pytest.raises(OSError, match="TRX7150_LIBRARY"):
        _library.load(str(tmp_path / "nowhere.so"))


@pytest.mark.parametrize("move,target", [
    (lambda c: c.line_2axis("XY", 3, 4, 50), (3.0, 4.0, 0.0)),
    (lambda c: c.line_2axis("YZ", -2, 1.5, 50), (0.0, -2.0, 1.5)),
    (lambda c: c.line_3axis(1, 2, 3, 50), (1.0, 2.0, 3.0)),
    (lambda c: c.move("Z", -4, 40, mode=trx7150.MoveMode.ABSOLUTE), (0.0, 0.0, -4.0)),
], ids=["line-xy", "line-yz", "line-xyz", "absolute-z"])
def test_moves_reach_their_targets(controller, move, target):
    move(controller)
    assert wait_for(lambda: all(controller.axis_is_stopped(a) for a in "XYZ")
                    and controller.status().positions == pytest.approx(target, abs=1e-3))
    assert [controller.axis_position(a) for a in "XYZ"] == pytest.approx(target, abs=1e-3)
    assert [controller.axis_speed(a) for a in "XYZ"] == [0.0, 0.0, 0.0]


def test_pause_and_resume_of_an_axis(controller):
    controller.move("X", 50, 20)
    assert wait_for(lambda: controller.axis_position("X") > 0.2)
    controller.pause("X")
    assert wait_for(lambda: controller.status().axis_states[0] & trx7150.AxisState.PAUSED)
    controller.resume("X")
    assert wait_for(lambda: controller.status().axis_states[0] & trx7150.AxisState.RUNNING)
    controller.stop("X")


def test_rs485_and_modbus_pass_through(controller):
    controller.write_485(b"\x01\x02hello")
    assert controller.read_485() == b"\x01\x02hello"
    assert controller.read_485() == b""
    controller.modbus_write_register(1, 10, 0x1234)
    controller.modbus_write_registers(1, 11, [0xABCD, 7])
    assert controller.modbus_read_registers(1, 10, 3) == bytes.fromhex("1234abcd0007")
    with pytest.raises(trx7150.NotSupportedError):
        controller.modbus_read_coils()
