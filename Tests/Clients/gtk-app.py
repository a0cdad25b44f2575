# A GTK app for the quit tests: `python3 gtk-app.py <app id> <windows> [hang]`. It
# exports "quit" on the session bus as every GApplication does, says "ready" once its
# windows show (or, with none, once it owns its name), and "quit" when its quit is
# activated. With "hang" it stops answering once ready, as a hung app does, and says
# "described" each time it is asked about its actions.
import sys
import threading

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk

app_id, windows = sys.argv[1], int(sys.argv[2])
hang = sys.argv[3:] == ["hang"]
app = Gtk.Application(application_id=app_id) if windows else Gio.Application(application_id=app_id)
shown = 0


def quit(action, parameter):
    print("quit", flush=True)
    app.quit()


def seen(connection, message, incoming):
    # Runs on the bus's own thread, which goes on while the app hangs.
    if incoming and message.get_interface() == "org.gtk.Actions" and message.get_member() == "Describe":
        print("described", flush=True)
    return message


def ready():
    print("ready", flush=True)
    if hang:
        GLib.idle_add(lambda: threading.Event().wait())


def mapped(*args):
    global shown
    shown += 1
    if shown == windows:
        ready()


def startup(app):
    action = Gio.SimpleAction.new("quit", None)
    action.connect("activate", quit)
    app.add_action(action)
    if hang:
        app.get_dbus_connection().add_filter(seen)


def activate(app):
    for _ in range(windows):
        window = Gtk.ApplicationWindow(application=app)
        window.connect("map-event", mapped)
        window.show_all()
    if not windows:
        app.hold()
        ready()


app.connect("startup", startup)
app.connect("activate", activate)
app.run([])
