"""The Python package against the simulator and a scripted peer."""

import dataclasses
import itertools
import os
import subprocess
import sys
import textwrap
import threading
import time
import tracemalloc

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


VERSION_REQUEST = bytes([0x01, 0x17])

#: A parameter record that passes every check.
GOOD_PARA = trx7150.DevicePara(
    id=1, rs232_baud=115200, rs485_baud=9600, ip="10.0.0.2", port=8088, div=(3200,) * 3,
    lead=(5,) * 3, soft_limit_max=(1000,) * 3, soft_limit_min=(-1000,) * 3, home_time=(60,) * 3)


def para(**fields):
    return dataclasses.replace(GOOD_PARA, **fields)


# (id, call on the controller and a program path, exception)
BAD_ARGUMENTS = [
    ("axis-letter", lambda c, p: c.jog("W", 20), ValueError),
    ("axis-number", lambda c, p: c.jog(3, 20), ValueError),
    ("zero-speed", lambda c, p: c.jog("X", 0), ValueError),
    ("nan", lambda c, p: c.jog("X", float("nan")), ValueError),
    ("text-position", lambda c, p: c.move("X", "10", 20), TypeError),
    ("bool-axis", lambda c, p: c.move(True, 10, 20), ValueError),
    ("direction", lambda c, p: c.home("X", direction=3), ValueError),
    ("bool-direction", lambda c, p: c.home("X", direction=True), TypeError),
    ("plane", lambda c, p: c.line_2axis("XX", 1, 2, 10), ValueError),
    ("output-128", lambda c, p: c.set_output(128, True), ValueError),
    ("name-with-zero", lambda c, p: c.start_program("a\0b"), ValueError),
    ("progress-number", lambda c, p: c.download(p, progress=5), TypeError),
    ("kind", lambda c, p: c.download(p, kind=3), ValueError),
    ("para-none", lambda c, p: c.set_parameters(None), TypeError),
    ("para-dict", lambda c, p: c.set_parameters({"port": 8088}), TypeError),
    ("para-port-0", lambda c, p: c.set_parameters(para(port=0)), ValueError),
    ("para-ip-too-long", lambda c, p: c.set_parameters(para(ip="192.168.100.200.1")), ValueError),
    ("para-ip-empty", lambda c, p: c.set_parameters(para(ip="")), ValueError),
    ("para-ip-not-an-address", lambda c, p: c.set_parameters(para(ip="10.0.0")), ValueError),
    ("para-ip-none", lambda c, p: c.set_parameters(para(ip=None)), TypeError),
    ("para-real-id", lambda c, p: c.set_parameters(para(id=1.5)), TypeError),
    ("para-negative-id", lambda c, p: c.set_parameters(para(id=-1)), ValueError),
    ("para-text-triple", lambda c, p: c.set_parameters(para(div="123")), TypeError),
    ("para-two-values", lambda c, p: c.set_parameters(para(lead=(1, 2))), ValueError),
    ("para-wide-value", lambda c, p: c.set_parameters(para(home_time=(0, 2**31, 0))), ValueError),
    ("rs485-length-as-int", lambda c, p: c.write_485(5), TypeError),
    ("rs485-huge-int", lambda c, p: c.write_485(200_000_000), TypeError),
    ("rs485-text", lambda c, p: c.write_485("hello"), TypeError),
    ("rs485-too-long", lambda c, p: c.write_485(bytes(1019)), ValueError),
    ("rs485-view-too-long", lambda c, p: c.write_485(memoryview(bytearray(4000))), ValueError),
    ("registers-ten-million",
     lambda c, p: c.modbus_write_registers(1, 0, itertools.repeat(1, 10**7)), ValueError),
    ("registers-none", lambda c, p: c.modbus_write_registers(1, 0, []), ValueError),
    ("registers-real", lambda c, p: c.modbus_write_registers(1, 0, [1.5]), TypeError),
    ("registers-text", lambda c, p: c.modbus_write_registers(1, 0, "12"), TypeError),
]


@pytest.mark.parametrize("call,exception", [case[1:] for case in BAD_ARGUMENTS],
                         ids=[case[0] for case in BAD_ARGUMENTS])
def test_bad_arguments_are_refused_before_anything_is_sent(simulator, device_id, recording_proxy,
                                                           tmp_path, call, exception):
    proxy = recording_proxy(simulator)
    program = compiled_program(tmp_path / "p.elo", [(EXIT,)])
    with trx7150.Controller(device_id, proxy.host, proxy.port) as c:
        before = len(proxy.sent())
        tracemalloc.start()
        try:
            with pytest.raises(exception):
                call(c, program)
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        # No allocation sized by the argument.
        assert peak < 1 << 20
        # The connection is in step, and the version request after the call
        # is all that reached the controller.
        assert c.version().library_version == 20220329
        assert proxy.sent()[before:] == VERSION_REQUEST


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


# (the callback's answer, at which call) -> whether the program is stored.
# 2500 bytes: calls at 0 (start frame), 1000, 2000 and 2500 (the last).
PROGRESS_ANSWERS = [
    ("raise", 0, False),
    ("raise", 1000, False),
    ("raise", 2500, True),
    ("cancel", 1000, False),
    ("cancel", 2500, True),
]


@pytest.mark.parametrize("answer,at,stored", PROGRESS_ANSWERS,
                         ids=["%s-at-%d" % case[:2] for case in PROGRESS_ANSWERS])
def test_what_progress_answers_and_whether_the_program_is_stored(simulator, device_id, tmp_path,
                                                                  answer, at, stored):
    """An exception from the callback is raised again with ``stored``; at
    the last call the file is already delivered, so what the callback
    answers there cannot undo it."""
    path = tmp_path / "told.elo"
    path.write_bytes(bytes(2500))

    def progress(sent, total):
        if sent == at:
            if answer == "raise":
                raise KeyError("from the callback")
            return False
        return None

    c = trx7150.Controller(device_id, simulator.host, simulator.port)
    try:
        if answer == "raise":
            with pytest.raises(KeyError) as caught:
                c.download(path, progress=progress)
            assert caught.value.stored is stored
        elif stored:
            c.download(path, progress=progress)
        else:
            with pytest.raises(trx7150.DownloadCancelled):
                c.download(path, progress=progress)
    finally:
        c.close()
    # An abandoned transfer leaves the connection broken: read on a new one.
    with trx7150.Controller(device_id, simulator.host, simulator.port) as again:
        assert ("told.elo" in again.programs()) is stored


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
    assert c.closed
    for call in (c.status, c.version):
        with pytest.raises(trx7150.ClosedError) as caught:
            call()
        assert isinstance(caught.value, trx7150.SendError)
        assert (caught.value.code, caught.value.name) == (-5, "TRX7150_ERR_SEND")


CLOSED_CALLS = [
    ("version", lambda c, p: c.version()),
    ("status", lambda c, p: c.status()),
    ("jog", lambda c, p: c.jog("Z", 50)),
    ("move", lambda c, p: c.move("Z", 5, 50)),
    ("output", lambda c, p: c.set_output(1, True)),
    ("parameters", lambda c, p: c.set_parameters(GOOD_PARA)),
    ("download", lambda c, p: c.download(p)),
    ("stop-all", lambda c, p: c.stop_all()),
]


@pytest.mark.parametrize("call", [case[1] for case in CLOSED_CALLS],
                         ids=[case[0] for case in CLOSED_CALLS])
def test_a_closed_controller_never_reaches_the_one_opened_under_its_id(
        simulator, second_simulator, device_id, recording_proxy, tmp_path, call):
    old = trx7150.Controller(device_id, simulator.host, simulator.port)
    old.close()
    proxy = recording_proxy(second_simulator)
    program = compiled_program(tmp_path / "p.elo", [(EXIT,)])
    with trx7150.Controller(device_id, proxy.host, proxy.port) as new:
        before = len(proxy.sent())
        with pytest.raises(trx7150.ClosedError):
            call(old, program)
        # The second controller's own answer, and nothing of the old call.
        assert new.version().serial_number == 71500001
        assert proxy.sent()[before:] == VERSION_REQUEST
        assert new.status().positions == (0.0, 0.0, 0.0) and new.axis_is_stopped("Z")


def test_an_id_stays_taken_until_the_last_call_on_it_returns(simulator, second_simulator,
                                                             device_id, tmp_path):
    """Closed from inside its own download's callback, a Controller keeps
    its id until that download has returned."""
    path = tmp_path / "held.elo"
    path.write_bytes(bytes(2500))
    c = trx7150.Controller(device_id, simulator.host, simulator.port)
    inside = []

    def progress(sent, total):
        if sent == 0:
            c.close()
            try:
                trx7150.Controller(device_id, second_simulator.host, second_simulator.port).close()
                inside.append("opened")
            except trx7150.OpenError as error:
                inside.append(error.name)

    with pytest.raises(trx7150.SendError):
        c.download(path, progress=progress)
    assert inside == ["TRX7150_ERR_OPEN"]
    with trx7150.Controller(device_id, second_simulator.host, second_simulator.port) as again:
        assert again.version().serial_number == 71500001


def test_two_live_controllers_never_share_an_id(simulator, second_simulator, device_id):
    with trx7150.Controller(device_id, simulator.host, simulator.port) as first:
        with pytest.raises(trx7150.OpenError):
            trx7150.Controller(device_id, second_simulator.host, second_simulator.port)
        assert first.version().serial_number == 4242


def test_connecting_prints_nothing_on_standard_output(simulator):
    """The library's connection diagnostics ("Select Success", "add device
    failed") stay off a script's standard output."""
    script = textwrap.dedent("""
        import sys
        import trx7150
        host, port, refused = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
        with trx7150.Controller(1, host, port) as c:
            print("serial", c.version().serial_number)
        try:
            trx7150.Controller(2, host, refused)
        except trx7150.SendError:
            print("refused")
    """)
    with socket_without_listener() as refused:
        run = subprocess.run([sys.executable, "-c", script, simulator.host, str(simulator.port),
                              str(refused)], capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout == "serial 4242\nrefused\n"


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
    while that one is transferring: both are refused at once. Neither
    transfer goes on before both callbacks have had their answer, so both
    calls meet the other transfer whatever the timing; a call that waited
    for the other transfer would never reach the second barrier."""
    big = tmp_path / "big.elo"
    big.write_bytes(bytes(3000))
    small = compiled_program(tmp_path / "small.elo", [(EXIT,)])
    both_started = threading.Barrier(2, timeout=10)
    both_answered = threading.Barrier(2, timeout=10)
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
                both_answered.wait()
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
