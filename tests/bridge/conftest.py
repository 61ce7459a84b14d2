"""Fixtures of the bridge's tests: a mosquitto broker started by the test on
a free port of 127.0.0.1 (password file, ACL, its log kept), simulated
controllers, subscribers, and trx7150-bridge itself.

CTest sets TRX7150_BRIDGE, TRX7150_SIMULATOR, TRX7150_LIBRARY, MOSQUITTO,
MOSQUITTO_PASSWD, MOSQUITTO_SUB, MOSQUITTO_PUB and PYTHONPATH (the package's
source folder).
"""

import getpass
import importlib.util
import os
import shutil
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

import pytest

# The simulator's start and stop, and compiled programs, as the Python
# package's tests have them.
_spec = importlib.util.spec_from_file_location(
    "python_tests_conftest", Path(__file__).resolve().parent.parent / "python" / "conftest.py")
_python_tests = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_python_tests)
start_simulator = _python_tests.start_simulator
stop_simulator = _python_tests.stop_simulator
compiled_program = _python_tests.compiled_program

SITE = "plant"
USERS = {"bridge": "bridge-pw", "watcher": "watcher-pw", "intruder": "intruder-pw"}


def tool(name):
    path = os.environ.get(name)
    if not path:
        pytest.skip("%s is not set" % name)
    return path


def wait_for(condition, timeout):
    """Polls condition() until it holds; False when the time ran out."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Broker:
    """mosquitto on 127.0.0.1: users bridge (read and write under trx7150/),
    watcher (read) and intruder (write), no anonymous access, no
    persistence (a restart loses every retained message)."""

    def __init__(self, folder, tls=None):
        self.folder = Path(folder)
        self.port = free_port()
        self.tls_port = free_port() if tls else None
        self.process = None
        self.log = self.folder / "mosquitto.log"
        passwords = self.folder / "passwords"
        for n, (user, password) in enumerate(USERS.items()):
            args = [tool("MOSQUITTO_PASSWD"), "-b"] + (["-c"] if n == 0 else []) + [str(passwords), user, password]
            subprocess.run(args, check=True, capture_output=True)
        os.chmod(passwords, 0o600)
        acl = self.folder / "acl"
        acl.write_text("user bridge\ntopic readwrite trx7150/#\n"
                       "user watcher\ntopic read trx7150/#\n"
                       "user intruder\ntopic write trx7150/#\n")
        self.config = self.folder / "mosquitto.conf"
        # As root mosquitto would switch to its own user, who cannot read
        # the test's folder.
        self.config.write_text(
            "user %s\nlistener %d 127.0.0.1\nallow_anonymous false\npassword_file %s\nacl_file %s\n"
            "persistence false\nlog_dest file %s\nlog_type all\nconnection_messages true\n"
            % (getpass.getuser(), self.port, passwords, acl, self.log))
        if tls:
            # A second listener with TLS that asks for a client certificate.
            with open(self.config, "a") as f:
                f.write("listener %d 127.0.0.1\ncafile %s\ncertfile %s\nkeyfile %s\nrequire_certificate true\n"
                        % (self.tls_port, tls["ca"], tls["server_cert"], tls["server_key"]))

    def start(self):
        self.process = subprocess.Popen([tool("MOSQUITTO"), "-c", str(self.config)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def accepts():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return True
            except OSError:
                return False

        if not wait_for(accepts, 10):
            self.kill()
            raise RuntimeError("mosquitto did not start on port %d" % self.port)

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def log_text(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""


class Subscriber:
    """mosquitto_sub as watcher on trx7150/#: every message with the time it
    arrived."""

    def __init__(self, broker, topic="trx7150/#", user="watcher"):
        self.messages = []  # (monotonic time, topic, payload)
        self._lock = threading.Lock()
        self.process = subprocess.Popen(
            [tool("MOSQUITTO_SUB"), "-h", "127.0.0.1", "-p", str(broker.port), "-u", user,
             "-P", USERS[user], "-t", topic, "-v", "-q", "1"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            topic, _, payload = line.rstrip("\n").partition(" ")
            with self._lock:
                self.messages.append((time.monotonic(), topic, payload))

    def received(self, topic, since=0.0):
        with self._lock:
            return [(t, p) for t, name, p in self.messages if name == topic and t >= since]

    def last(self, topic):
        got = self.received(topic)
        return got[-1][1] if got else None

    def wait_last(self, topic, payload, timeout):
        return wait_for(lambda: self.last(topic) == payload, timeout)

    def close(self):
        self.process.terminate()
        self.process.wait()


class Bridge:
    """trx7150-bridge with its standard output collected line by line."""

    def __init__(self, args, env=None):
        self.lines = []
        self._lock = threading.Lock()
        self.process = subprocess.Popen([tool("TRX7150_BRIDGE")] + args, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True,
                                        env=dict(os.environ, **(env or {})))
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self._lock:
                self.lines.append(line.rstrip("\n"))

    def output(self):
        with self._lock:
            return "\n".join(self.lines)

    def wait_output(self, text, timeout):
        return wait_for(lambda: text in self.output(), timeout)

    def stop(self):
        """SIGTERM; the exit code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise


@pytest.fixture
def broker(tmp_path):
    b = Broker(tmp_path)
    b.start()
    yield b
    b.kill()


def make_certificates(folder):
    """A certificate authority, a server certificate for 127.0.0.1 and a
    client certificate signed by it, and a second authority that signed
    nothing here (openssl)."""
    openssl = shutil.which("openssl")
    if not openssl:
        pytest.skip("openssl is not installed")
    folder = Path(folder)
    files = {}

    def run(*args):
        subprocess.run([openssl] + [str(a) for a in args], check=True, capture_output=True)

    for name in ("ca", "other_ca", "server", "client"):
        run("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", folder / (name + ".key"))
        files[name + "_key"] = str(folder / (name + ".key"))
    for name in ("ca", "other_ca"):
        run("req", "-x509", "-new", "-key", folder / (name + ".key"), "-subj", "/CN=test " + name, "-days", "2",
            "-out", folder / (name + ".crt"))
        files[name] = str(folder / (name + ".crt"))
    (folder / "server.ext").write_text("subjectAltName=IP:127.0.0.1\n")
    for name, extra in (("server", ["-extfile", folder / "server.ext"]), ("client", [])):
        run("req", "-new", "-key", folder / (name + ".key"), "-subj", "/CN=" + name, "-out", folder / (name + ".csr"))
        run("x509", "-req", "-in", folder / (name + ".csr"), "-CA", folder / "ca.crt", "-CAkey", folder / "ca.key",
            "-CAcreateserial", "-days", "2", "-out", folder / (name + ".crt"), *extra)
        files[name + "_cert"] = str(folder / (name + ".crt"))
    return files


@pytest.fixture
def tls_broker(tmp_path):
    """A broker with a plain listener (port) and a TLS one (tls_port); the
    certificates in .tls."""
    certificates = tmp_path / "certificates"
    certificates.mkdir()
    tls = make_certificates(certificates)
    b = Broker(tmp_path, tls=tls)
    b.tls = tls
    b.start()
    yield b
    b.kill()


@pytest.fixture
def controllers():
    """Two simulated controllers, a and b."""
    sims = {"a": start_simulator(), "b": start_simulator()}
    yield sims
    for sim in sims.values():
        if sim.process.poll() is None:
            stop_simulator(sim)


@pytest.fixture
def password_file(tmp_path):
    def make(password, mode=0o600):
        path = tmp_path / ("password-%d" % mode)
        path.write_text(password + "\n")
        os.chmod(path, mode)
        return str(path)
    return make


@pytest.fixture
def start_bridge(broker, controllers, password_file):
    """Starts the bridge on the broker and the controllers given (default:
    both) with more arguments; stopped at the end of the test."""
    started = []

    def start(*extra, names=("a", "b"), password="bridge-pw", env=None):
        args = ["--broker", "127.0.0.1:%d" % broker.port, "--site", SITE, "--user", "bridge",
                "--password-file", password_file(password), "--interval", "100"]
        for name in names:
            args += ["--controller", "%s=%s" % (name, controllers[name].address)]
        bridge = Bridge(args + list(extra), env)
        started.append(bridge)
        return bridge

    yield start
    for bridge in started:
        if bridge.process.poll() is None:
            bridge.stop()


@pytest.fixture
def subscribe(broker):
    subscribers = []

    def make(**kwargs):
        s = Subscriber(broker, **kwargs)
        subscribers.append(s)
        return s

    yield make
    for s in subscribers:
        s.close()


def topic(controller, leaf):
    return "trx7150/%s/%s/%s" % (SITE, controller, leaf)
