"""Fixtures: the built simulator on a free loopback port, fresh device ids,
and a scripted peer for the replies the simulator never gives.

CTest sets TRX7150_LIBRARY (the built library), TRX7150_SIMULATOR (the built
trx7150-sim) and PYTHONPATH (the package's source folder).
"""

import itertools
import os
import re
import socket
import struct
import subprocess
import threading

import pytest

_ids = itertools.count(1)


class Simulator:
    def __init__(self, process, host, port):
        self.process = process
        self.host = host
        self.port = port

    @property
    def address(self):
        return "%s:%d" % (self.host, self.port)


def start_simulator(*extra):
    path = os.environ.get("TRX7150_SIMULATOR")
    if not path:
        pytest.skip("TRX7150_SIMULATOR is not set")
    process = subprocess.Popen([path, "--listen", "127.0.0.1:0", *extra], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    # Its first line names the port; it accepts once it has printed it.
    line = process.stdout.readline()
    match = re.match(r"trx7150-sim listening on (127\.0\.0\.1):(\d+)$", line.strip())
    if not match:
        process.kill()
        process.wait()
        raise RuntimeError("the simulator did not start: %r" % line)
    # Drain its output so that it can never block on a full pipe.
    threading.Thread(target=process.stdout.read, daemon=True).start()
    return Simulator(process, match.group(1), int(match.group(2)))


def stop_simulator(sim):
    sim.process.terminate()
    try:
        sim.process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        sim.process.kill()
        sim.process.wait()


@pytest.fixture
def simulator():
    sim = start_simulator("--firmware", "20240102", "--serial", "4242")
    yield sim
    stop_simulator(sim)


@pytest.fixture
def second_simulator():
    """Another controller: the library opens one connection per address
    and port."""
    sim = start_simulator()
    yield sim
    stop_simulator(sim)


@pytest.fixture
def device_id():
    return next(_ids)


@pytest.fixture
def controller(simulator, device_id):
    import trx7150

    with trx7150.Controller(device_id, simulator.host, simulator.port) as c:
        yield c


class ScriptedPeer:
    """A loopback server that answers every request of ``request_length``
    bytes with ``answer(request)`` (None: stays silent)."""

    def __init__(self, request_length, answer):
        self._listener = socket.socket()
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(4)
        self.port = self._listener.getsockname()[1]
        self._request_length = request_length
        self._answer = answer
        self._connections = []
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        try:
            connection, _ = self._listener.accept()
        except OSError:
            return
        self._connections.append(connection)
        with connection:
            while True:
                request = b""
                while len(request) < self._request_length:
                    chunk = connection.recv(self._request_length - len(request))
                    if not chunk:
                        return
                    request += chunk
                reply = self._answer(request)
                if reply is not None:
                    connection.sendall(reply)

    def close(self):
        for connection in self._connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self._listener.close()


@pytest.fixture
def scripted_peer():
    peers = []

    def make(request_length, answer):
        peer = ScriptedPeer(request_length, answer)
        peers.append(peer)
        return peer

    yield make
    for peer in peers:
        peer.close()


class RecordingProxy:
    """A loopback relay in front of a controller that keeps every byte the
    library sends through it, to tell what reached the controller."""

    def __init__(self, target):
        self._target = (target.host, target.port)
        self._listener = socket.socket()
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(4)
        self.host, self.port = self._listener.getsockname()
        self._lock = threading.Lock()
        self._sent = bytearray()
        self._sockets = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            server = socket.create_connection(self._target)
            self._sockets += [client, server]
            threading.Thread(target=self._pump, args=(client, server, True), daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, False), daemon=True).start()

    def _pump(self, source, sink, record):
        try:
            while True:
                chunk = source.recv(65536)
                if not chunk:
                    break
                if record:
                    with self._lock:
                        self._sent += chunk
                sink.sendall(chunk)
        except OSError:
            pass
        finally:
            try:
                sink.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def sent(self):
        """Every byte the library has sent so far, in order."""
        with self._lock:
            return bytes(self._sent)

    def close(self):
        self._listener.close()
        for s in self._sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()


@pytest.fixture
def recording_proxy():
    proxies = []

    def make(target):
        proxy = RecordingProxy(target)
        proxies.append(proxy)
        return proxy

    yield make
    for proxy in proxies:
        proxy.close()


def compiled_program(path, rows):
    """Writes 20-byte program records (code, row, four 32-bit integers)."""
    with open(path, "wb") as f:
        for row, (code, *params) in enumerate(rows):
            params = list(params) + [0] * (4 - len(params))
            f.write(struct.pack("<HH4i", code, row, *params))
    return path
